#include <QBPDFKit/images/QBPDFImage.h>

#include <QBPDFKit/geometry/QBPDFGeometry.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectBoolean.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectDirectInteger.h>
#include "objects/ObjectGraph.h"
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/graphics/QBPDFGraphicsState.h>
#include <QBPDFKit/syntax/QBPDFUtilities.h>
#include "platform/PlatformPDFDocument.h"
#include "platform/PlatformPDFPage.h"
#include "graphics/ColorOperations.h"
#include "images/DocumentStoreHost.h"
#include "images/SubtreeCopy.h"

#include <new>

namespace {

qbpdf::DocumentStoreHost &store()
{
    return qbpdf::DocumentStoreHost::installed();
}

const QString kSMask = QStringLiteral("SMask");
const QString kColorSpace = QStringLiteral("ColorSpace");

// The colour space entry of the other image's dictionary as this document can hold it: an
// array is copied in with what it refers to; a name, or an ICC array without a profile stream,
// stays as it is.
QBPDFObjectPtr colorSpaceForDocument(const QBPDFObjectPtr &colorSpace, const std::shared_ptr<QBPDFDocument> &document)
{
    const auto resolved = colorSpace ? colorSpace->resolvedObject() : nullptr;
    const auto array = resolved ? resolved->asArray() : nullptr;
    if (!array)
        return colorSpace;
    if (QBPDFStringValueOf(array->object(0)) == QLatin1String("ICCBased")) {
        const auto profile = array->object(1);
        if (!profile || !profile->asStream())
            return colorSpace;
    }
    const auto copy = qbpdf::SubtreeCopy::intoDocument(array, document);
    return copy ? copy : colorSpace;
}

// Rebuilds the document's bytes after a change of its store; false when memory ran out.
bool rebuildDocument(const std::shared_ptr<QBPDFDocument> &document)
{
    try {
        store().updateDocData(*document);
        return true;
    } catch (const std::bad_alloc &) {
        return false;
    }
}

QByteArray matrixText(const QTransform &m)
{
    QByteArray text;
    for (const double value : {m.m11(), m.m12(), m.m21(), m.m22(), m.dx(), m.dy()})
        text += qbpdf::fixedFloatBytes(value) + ' ';
    text.chop(1);
    return text;
}

}

QByteArray QBPDFImage::pdfDataRotated(bool rotated) const
{
    QTransform matrix;
    if (rotated)
        matrix = m_gstate ? m_gstate->CTM() : QTransform(0, 0, 0, 0, 0, 0);
    else
        matrix = QTransform::fromScale(pixelWidth(), pixelHeight());

    const auto [document, pageDictionary] = store().blankDocument();
    QBPDFDictionaryMap pageEntries = pageDictionary->dictionaryValue();
    pageEntries.insert(QStringLiteral("MediaBox"), QBPDFObjectArrayFromRect(matrix.mapRect(QRectF(0, 0, 1, 1))));

    if (m_xObject) {
        if (const auto image = qbpdf::SubtreeCopy::intoDocument(m_xObject, document)) {
            // The image's optional-content group is not one this page's document lists: readers
            // would hide the image. Alone on its page, it is always shown.
            image->resolvedStream()->dictionary()->addEntriesFromDictionary({}, {QStringLiteral("OC")});
            const auto resources = QBPDFMakeDictionaryWithID(
                {{QStringLiteral("XObject"), QBPDFMakeDictionary({{QStringLiteral("FolvexImage"), image}})}},
                store().holder(document), store().objectCount(*document), 0);
            resources->setFlags(image->resolvedObject()->flags() | qbpdf::ObjectFlagNoMark);
            store().setObject(*document, resources);
            pageEntries.insert(QStringLiteral("Resources"), QBPDFMakeReference(resources));
        }
    }

    const QString color = m_isImageMask && m_gstate ? qbpdf::NSStringFromStrokeAndNonStrokeCIColors(std::nullopt, m_gstate->nonstrokeColor())
                                                    : QString();
    const QByteArray content = "q\r\t\t\t\t\t\t\t   " + matrixText(matrix) + " cm\r " + color.toUtf8() +
                               " \t\t\t\t\t\t\t   /FolvexImage Do\r\t\t\t\t\t\t\t   Q";
    const auto oldContents = pageDictionary->dictionaryValue().value(QStringLiteral("Contents"));
    const quint32 number = oldContents ? oldContents->objectNumber() : store().objectCount(*document);
    const quint32 generation = oldContents ? oldContents->generation() : 0;
    const auto contents = QBPDFMakeStreamWithID({{QStringLiteral("Length"), QBPDFMakeDirectInteger(content.size())}}, content,
                                                {0, quint64(content.size())}, store().holder(document), number,
                                                generation);
    store().setObject(*document, contents);
    pageEntries.insert(QStringLiteral("Contents"), QBPDFMakeReference(contents));
    pageDictionary->setDictionaryValue(pageEntries);
    return store().changedDocData(*document);
}

QImage QBPDFImage::debugQuickLookObject() const
{
    const auto rendered = qbpdf::PlatformPDFDocument::fromData(pdfData());
    const auto page = rendered ? rendered->page(1) : nullptr;
    return page ? page->image(72) : QImage();
}

void QBPDFImage::replaceWithImage(const std::shared_ptr<QBPDFImage> &other, bool stripSMask)
{
    if (other)
        other->compressStream();
    const auto document = m_xObject ? m_xObject->document() : nullptr;
    const auto incoming = other ? other->xObject() : nullptr;
    if (!document || !incoming)
        return;

    QBPDFDictionaryMap entries = incoming->dictionaryValue();
    const auto ownMask = m_xObject->dictionaryValue().value(kSMask);
    if (!stripSMask && ownMask) {
        entries.insert(kSMask, ownMask);
    } else if (const auto mask = incoming->streamFor(kSMask)) {
        if (const auto copy = qbpdf::SubtreeCopy::intoDocument(mask, document))
            entries.insert(kSMask, copy);
    }
    if (entries.contains(kColorSpace))
        entries.insert(kColorSpace, colorSpaceForDocument(entries.value(kColorSpace), document));
    if (m_bitsPerComponent == 1 && other->bitspercomponent() == 1) {
        for (const QString &key : {QStringLiteral("ImageMask"), QStringLiteral("Decode")}) {
            if (const auto value = m_xObject->object(key))
                entries.insert(key, value);
        }
    }
    m_bitsPerComponent = other->bitspercomponent();
    m_isGrayScale = other->isGrayScale();

    const QByteArray bytes = incoming->storedBytes();
    const auto replacement = QBPDFMakeStreamWithID(entries, bytes, {0, quint64(bytes.size())},
                                                   store().holder(document), m_xObject->objectNumber(), m_xObject->generation());
    store().setObject(*document, replacement);
    m_xObject = replacement;
    rebuildDocument(document);
}

void QBPDFImage::blankOutImage()
{
    const auto document = m_xObject ? m_xObject->document() : nullptr;
    if (!document)
        return;
    const auto one = QBPDFMakeDirectInteger(1);
    QBPDFDictionaryMap entries = {
        {QStringLiteral("Type"), QBPDFMakeName(QStringLiteral("XObject"))},
        {QStringLiteral("Subtype"), QBPDFMakeName(QStringLiteral("Image"))},
        {QStringLiteral("FolvexBlank"), QBPDFMakeName(QStringLiteral("FolvexBlank"))},
        {QStringLiteral("Length"), one},
        {QStringLiteral("Height"), one},
        {QStringLiteral("Width"), one},
        {QStringLiteral("ImageMask"), QBPDFMakeBoolean(true)},
        {QStringLiteral("BitsPerComponent"), one},
    };
    if (const auto mask = m_xObject->dictionaryValue().value(kSMask))
        entries.insert(kSMask, mask);
    // One sample of a 1 x 1 mask; set bits paint nothing.
    const auto blank = QBPDFMakeStreamWithID(entries, QByteArray(1, '\xFF'), {0, 1}, store().holder(document),
                                             m_xObject->objectNumber(),
                                             m_xObject->generation());
    store().setObject(*document, blank);
    m_blankedOut = rebuildDocument(document);
}

void QBPDFImage::restoreImage()
{
    const auto document = m_xObject ? m_xObject->document() : nullptr;
    if (!document)
        return;
    store().setObject(*document, m_xObject);
    store().updateDocData(*document);
    m_blankedOut = false;
}
