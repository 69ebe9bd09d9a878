/*
 * Produces a one-page PDF showing the part of an image's first page that falls inside a given
 * rectangle. The page's content becomes a form drawn through a single matrix, and the indirect
 * objects its resources reach are copied under their own numbers. A page that already has this
 * shape is recognised, and its form is used again with the two matrices multiplied, so repeated
 * rendering does not nest form within form.
 */
#include "model/imprints/RZPDFImageRenderer.h"

#include "model/imprints/RZImageRep.h"
#include "model/imprints/RZOnePagePDF.h"

#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObject.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QRegularExpression>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

const QByteArray kSource = RZPDFImageRenderer::kSourceName;

// Copies every indirect object `object` reaches into `out` under its own number, once.
void copyReachable(const QBPDFObjectPtr &object, RZOnePagePDF &out, QSet<quint32> &copied)
{
    if (!object)
        return;
    switch (object->objectType()) {
    case QBPDFObjectTypeReference: {
        const quint32 number = object->objectNumber();
        if (copied.contains(number))
            return;
        // Noted before descending, so objects that refer back to each other end the recursion
        // instead of looping.
        copied.insert(number);
        const QBPDFObjectPtr target = object->resolvedObject();
        // A reference that leads nowhere gets a null object, so its number still exists in the new
        // file.
        if (!target || target == object) {
            out.setObject(number, "null", quint16(object->generation()));
            return;
        }
        copyReachable(target, out, copied);
        // The text is copied as it stands; references inside it stay right because the copied
        // objects keep their numbers.
        out.setObject(number, target->directObject(), quint16(object->generation()));
        return;
    }
    case QBPDFObjectTypeDictionary:
    case QBPDFObjectTypeStream:
        // Only the values are followed. A direct object is not written by itself, since it travels
        // in the text of the object that contains it.
        for (const QBPDFObjectPtr &value : object->dictionaryValue())
            copyReachable(value, out, copied);
        return;
    case QBPDFObjectTypeArray:
        for (const QBPDFObjectPtr &value : object->arrayValue())
            copyReachable(value, out, copied);
        return;
    default:
        return;
    }
}

// A page this renderer made: "q <matrix> cm /FolvexSource Do Q" over resources naming only
// that form. The form's reference and its matrix.
struct PlacedForm
{
    QBPDFObjectPtr form;
    QTransform matrix;
};

// Succeeds only when the form is all the page draws and the sole XObject in its resources;
// otherwise the caller wraps the page anew. The content "q 1 0 0 1 10 20 cm /FolvexSource Do Q"
// yields a shift by (10, 20).
std::optional<PlacedForm> placedForm(const QByteArray &content, const std::shared_ptr<QBPDFObjectDictionary> &resources)
{
    static const QRegularExpression pattern(
        u"^\\s*q\\s+(\\S+)\\s+(\\S+)\\s+(\\S+)\\s+(\\S+)\\s+(\\S+)\\s+(\\S+)\\s+cm\\s+/FolvexSource\\s+Do\\s+Q\\s*$"_s);
    const auto match = pattern.match(QString::fromLatin1(content));
    if (!match.hasMatch() || !resources)
        return std::nullopt;
    const auto xObjects = resources->dictionaryFor(u"XObject"_s);
    if (!xObjects)
        return std::nullopt;
    const QBPDFDictionaryMap entries = xObjects->dictionaryValue();
    const QBPDFObjectPtr form = entries.value(QString::fromLatin1(kSource));
    // The form must be a reference, because the new page's resources name it by object number.
    if (entries.size() != 1 || !form || form->objectType() != QBPDFObjectTypeReference)
        return std::nullopt;
    double m[6];
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        // The pattern takes any run of non-blanks as an operand, so this is where non-numbers are
        // turned down.
        m[i] = match.captured(i + 1).toDouble(&ok);
        if (!ok)
            return std::nullopt;
    }
    return PlacedForm{form, QTransform(m[0], m[1], m[2], m[3], m[4], m[5])};
}

QByteArray drawing(const QTransform &matrix)
{
    // placedForm must be able to match this text, so the two have to change together.
    return "q " + RZOnePagePDF::concatenation(matrix) + " /" + kSource + " Do Q";
}

QByteArray xObjectResources(quint32 number)
{
    return "<< /XObject << /" + kSource + ' ' + QByteArray::number(number) + " 0 R >> >>";
}

} // namespace

void RZPDFImageRenderer::setImageRep(const std::shared_ptr<const RZImageRep> &rep, QPointF origin)
{
    m_rep = rep;
    m_origin = origin;
}

// Each step applies after the ones before it. With a box at (10, 20) of 100 x 200, an imaged size
// of 50 x 100, an origin of (5, 5), no real size, no further transform and a rectangle at (0, 0),
// the corner (110, 220) goes to (100, 200), (50, 100) and finally (55, 105).
QTransform RZPDFImageRenderer::placement(const QRectF &box, const QRectF &rect) const
{
    const QSizeF natural = m_realImageSize.width() > 0 ? m_realImageSize : box.size();
    QTransform m = QTransform::fromTranslate(-box.x(), -box.y());
    // A side of zero length keeps scale 1 rather than dividing by zero.
    m *= QTransform::fromScale(natural.width() ? m_imagedSize.width() / natural.width() : 1,
                               natural.height() ? m_imagedSize.height() / natural.height() : 1);
    m *= QTransform::fromTranslate(m_origin.x(), m_origin.y());
    m *= m_transform;
    m *= QTransform::fromTranslate(-rect.x(), -rect.y());
    return m;
}

QByteArray RZPDFImageRenderer::dataWithPDFInsideRect(const QRectF &rect) const
{
    const auto page = m_rep ? m_rep->document()->pageAtIndex(0) : nullptr;
    if (!page)
        return {};
    const QRectF box = page->hasCropBox() ? page->cropBox() : page->mediaBox();
    const QTransform m = placement(box, rect);
    const QByteArray content = RZOnePagePDF::pageContent(*page);
    const auto resources = page->pageDictionary()->dictionaryFor(u"Resources"_s);

    RZOnePagePDF out;
    QSet<quint32> copied;
    if (const auto placed = placedForm(content, resources)) {
        copyReachable(placed->form, out, copied);
        // The old matrix stands on the left and so applies first: form to old page, then old page
        // to the new one.
        return out.finish(rect.size(), drawing(placed->matrix * m), xObjectResources(placed->form->objectNumber()));
    }
    // Resources are copied before a number is picked, so the form lands above them: if the highest
    // copied is 41, the form is 42 and finish continues from 43.
    copyReachable(resources, out, copied);
    const quint32 form = out.nextNumber();
    out.setObject(form, RZOnePagePDF::stream("/Type /XObject /Subtype /Form /BBox " + RZOnePagePDF::rectangle(box)
                                                 + " /Resources " + (resources ? resources->directObject() : "<< >>")
                                                 + " /Filter /FlateDecode",
                                             RZOnePagePDF::deflate(content)));
    return out.finish(rect.size(), drawing(m), xObjectResources(form));
}
