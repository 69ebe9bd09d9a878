#include "model/imprints/RZPDFImageRenderer.h"

#include "model/imprints/RZImageRep.h"
#include "model/imprints/RZImageRepHelpers.h"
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
        copied.insert(number);
        const QBPDFObjectPtr target = object->resolvedObject();
        if (!target || target == object) {
            out.setObject(number, "null", quint16(object->generation()));
            return;
        }
        copyReachable(target, out, copied);
        out.setObject(number, target->directObject(), quint16(object->generation()));
        return;
    }
    case QBPDFObjectTypeDictionary:
    case QBPDFObjectTypeStream:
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

QByteArray decoded(const std::shared_ptr<QBPDFObjectStream> &stream)
{
    const auto data = stream ? stream->decodedData() : nullptr;
    return data ? data->data() : QByteArray();
}

QByteArray pageContent(const QBPDFPage &page)
{
    const auto &dictionary = page.pageDictionary();
    if (const auto single = dictionary->streamFor(u"Contents"_s))
        return decoded(single);
    QByteArray content;
    if (const auto parts = dictionary->arrayFor(u"Contents"_s)) {
        for (qsizetype i = 0; i < parts->count(); ++i) {
            const QBPDFObjectPtr part = parts->object(i);
            if (part && part->objectType() == QBPDFObjectTypeStream)
                content += decoded(std::static_pointer_cast<QBPDFObjectStream>(part)) + '\n';
        }
    }
    return content;
}

// A page this renderer made: "q <matrix> cm /FolvexSource Do Q" over resources naming only
// that form. The form's reference and its matrix.
struct PlacedForm
{
    QBPDFObjectPtr form;
    QTransform matrix;
};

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
    if (entries.size() != 1 || !form || form->objectType() != QBPDFObjectTypeReference)
        return std::nullopt;
    double m[6];
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        m[i] = match.captured(i + 1).toDouble(&ok);
        if (!ok)
            return std::nullopt;
    }
    return PlacedForm{form, QTransform(m[0], m[1], m[2], m[3], m[4], m[5])};
}

QByteArray drawing(const QTransform &matrix, const QByteArray &graphicsState = {})
{
    return "q " + graphicsState + RZOnePagePDF::concatenation(matrix) + " /" + kSource + " Do Q";
}

QByteArray xObjectResources(quint32 number, const QByteArray &extra = {})
{
    return "<< /XObject << /" + kSource + ' ' + QByteArray::number(number) + " 0 R >>" + extra + " >>";
}

// Rows of `image` in `format` without the padding QImage keeps at their ends.
QByteArray packedRows(const QImage &image, QImage::Format format, int bytesPerPixel)
{
    const QImage converted = image.convertToFormat(format);
    const qsizetype rowLength = qsizetype(converted.width()) * bytesPerPixel;
    QByteArray rows;
    rows.reserve(rowLength * converted.height());
    for (int y = 0; y < converted.height(); ++y)
        rows.append(reinterpret_cast<const char *>(converted.constScanLine(y)), rowLength);
    return rows;
}

QByteArray imageHeader(const QImage &image, const char *colorSpace)
{
    return "/Type /XObject /Subtype /Image /Width " + QByteArray::number(image.width()) + " /Height "
        + QByteArray::number(image.height()) + " /ColorSpace " + colorSpace + " /BitsPerComponent 8";
}

} // namespace

void RZPDFImageRenderer::setImageRep(const std::shared_ptr<const RZImageRep> &rep, QPointF origin)
{
    m_rep = rep;
    m_origin = origin;
}

QTransform RZPDFImageRenderer::placement(const QRectF &unit, QSizeF natural, const QRectF &rect) const
{
    QTransform m = QTransform::fromTranslate(-unit.x(), -unit.y());
    m *= QTransform::fromScale(natural.width() ? m_imagedSize.width() / natural.width() : 1,
                               natural.height() ? m_imagedSize.height() / natural.height() : 1);
    m *= QTransform::fromTranslate(m_origin.x(), m_origin.y());
    m *= m_transform;
    m *= QTransform::fromTranslate(-rect.x(), -rect.y());
    return m;
}

QByteArray RZPDFImageRenderer::dataWithPDFInsideRect(const QRectF &rect) const
{
    if (!m_rep)
        return {};
    return m_rep->isPDF() ? pdfSourceData(rect) : bitmapData(rect);
}

QByteArray RZPDFImageRenderer::pdfSourceData(const QRectF &rect) const
{
    const auto page = m_rep->document()->pageAtIndex(0);
    if (!page)
        return {};
    const QRectF box = page->hasCropBox() ? page->cropBox() : page->mediaBox();
    const QTransform m = placement(box, m_realImageSize.width() > 0 ? m_realImageSize : box.size(), rect);
    const QByteArray content = pageContent(*page);
    const auto resources = page->pageDictionary()->dictionaryFor(u"Resources"_s);

    RZOnePagePDF out;
    QSet<quint32> copied;
    if (const auto placed = placedForm(content, resources)) {
        copyReachable(placed->form, out, copied);
        return out.finish(rect.size(), drawing(placed->matrix * m), xObjectResources(placed->form->objectNumber()));
    }
    copyReachable(resources, out, copied);
    const quint32 form = out.nextNumber();
    out.setObject(form, RZOnePagePDF::stream("/Type /XObject /Subtype /Form /BBox " + RZOnePagePDF::rectangle(box)
                                                 + " /Resources " + (resources ? resources->directObject() : "<< >>")
                                                 + " /Filter /FlateDecode",
                                             RZOnePagePDF::deflate(content)));
    return out.finish(rect.size(), drawing(m), xObjectResources(form));
}

QByteArray RZPDFImageRenderer::bitmapData(const QRectF &rect) const
{
    const QImage &image = m_rep->image();
    RZOnePagePDF out;
    const quint32 number = out.nextNumber();
    if (!m_rep->jpegData().isEmpty()) {
        out.setObject(number, RZOnePagePDF::stream(imageHeader(image, m_rep->jpegComponents() == 1 ? "/DeviceGray"
                                                                                                    : "/DeviceRGB")
                                                       + " /Filter /DCTDecode",
                                                   m_rep->jpegData()));
    } else {
        QByteArray header;
        if (RZImageRepHelpers::reallyHasAlpha(image)) {
            const quint32 mask = number + 1;
            out.setObject(mask, RZOnePagePDF::stream(imageHeader(image, "/DeviceGray") + " /Filter /FlateDecode",
                                                     RZOnePagePDF::deflate(packedRows(
                                                         image.convertToFormat(QImage::Format_Alpha8),
                                                         QImage::Format_Alpha8, 1))));
            header = " /SMask " + QByteArray::number(mask) + " 0 R";
        }
        const bool grey = image.isGrayscale();
        out.setObject(number, RZOnePagePDF::stream(
                                  imageHeader(image, grey ? "/DeviceGray" : "/DeviceRGB") + header + " /Filter /FlateDecode",
                                  RZOnePagePDF::deflate(grey ? packedRows(image, QImage::Format_Grayscale8, 1)
                                                             : packedRows(image, QImage::Format_RGB888, 3))));
    }
    const double alpha = m_color ? m_color->alpha() : 1.0;
    const bool translucent = alpha < 1.0;
    const QByteArray opacity = translucent ? " /ExtGState << /FolvexAlpha << /ca " + RZOnePagePDF::number(alpha)
                                                 + " /CA " + RZOnePagePDF::number(alpha) + " >> >>"
                                           : QByteArray();
    return out.finish(rect.size(), drawing(placement(QRectF(0, 0, 1, 1), QSizeF(1, 1), rect), translucent ? "/FolvexAlpha gs " : ""),
                      xObjectResources(number, opacity));
}
