/*
 * Builds the form streams that draw annotation icons and puts them into annotation dictionaries. A
 * template filled by filledIconTemplate supplies content bytes, which either become a new stream
 * through iconFormStream or overwrite an existing one through replaceIconStream. Both take their
 * entries from formEntries, so box and length are described alike.
 */
#include "annotations/IconStreams.h"

#include <QBPDFKit/annotations/QBPDFAnnotation.h>

#include "annotations/PointArrays.h"

#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>

#include <QStringList>

using namespace Qt::StringLiterals;

namespace qbpdf {

namespace {

// "BBox" holds two corners, not a size: a box at (10, 20) measuring 24 by 24 becomes 10 20 34 44.
QBPDFDictionaryMap formEntries(const QRectF &box, qsizetype length)
{
    return {{u"BBox"_s, arrayOfReals({box.x(), box.y(), box.x() + box.width(), box.y() + box.height()})},
            {u"Length"_s, QBPDFMakeInteger(length)},
            {u"Subtype"_s, QBPDFMakeName(u"Form"_s)},
            {u"Type"_s, QBPDFMakeName(u"XObject"_s)}};
}

}

// The search goes on in the template behind the last placeholder, so a "%@" inside a part is kept
// as text. Surplus parts are ignored, and surplus placeholders stay in the result.
QByteArray filledIconTemplate(const QString &templateText, const QStringList &parts)
{
    QString text;
    qsizetype from = 0;
    for (const QString &part : parts) {
        const qsizetype at = templateText.indexOf(u"%@"_s, from);
        if (at < 0)
            break;
        text += templateText.mid(from, at - from) + part;
        from = at + 2;
    }
    text += templateText.mid(from);
    return text.toUtf8();
}

std::shared_ptr<QBPDFObjectStream> iconFormStream(const QByteArray &content, const QRectF &box)
{
    return QBPDFMakeStream(formEntries(box, content.size()), content, {0, quint64(content.size())});
}

void replaceIconStream(const QBPDFObjectPtr &stream, const QByteArray &content, const QRectF &box)
{
    const QBPDFObjectPtr resolved = stream ? stream->resolvedObject() : nullptr;
    // Anything that does not resolve to a stream is left untouched.
    const auto form = std::dynamic_pointer_cast<QBPDFObjectStream>(resolved);
    if (!form)
        return;
    // Overwrites just these keys; other entries of the form stay.
    for (const auto &[key, value] : formEntries(box, content.size()).asKeyValueRange())
        form->setObject(key, value);
    form->updateEncodedData(content, {});
}

QRectF smallIconBox()
{
    return QRectF(0, 0, 24, 24);
}

QString iconName(const QBPDFObjectDictionary &annotation, const QString &fallback)
{
    const auto name = annotation.nameFor(u"Name"_s);
    return name ? name->stringValue() : fallback;
}

// The annotation and its dictionary share one appearance object, so a later redraw in place
// reaches both.
void installSmallIcon(QBPDFAnnotation &annotation, const std::shared_ptr<QBPDFObjectDictionary> &appearance)
{
    annotation.setSize(smallIconBox().size());
    annotation.setAppearance(appearance);
    annotation.annotDict()->setObject(u"AP"_s, appearance);
}

void redrawNormalIcon(const QBPDFObjectDictionary &annotation, const QByteArray &content, const QRectF &box)
{
    if (const auto appearance = annotation.dictionaryFor(u"AP"_s))
        replaceIconStream(appearance->object(u"N"_s), content, box);
}

}
