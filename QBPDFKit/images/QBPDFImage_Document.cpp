/*
 * Exports an image as a one-page PDF and changes the image inside its own document. The export
 * functions differ only in the matrix they hand to pdfDataWithMatrix, which builds a blank
 * document, copies the XObject in and draws it. Replacing, blanking and restoring work by storing
 * another stream under the same object number and then rebuilding the document's bytes, so
 * existing references keep working. Blanking leaves m_xObject on the original stream, which is
 * what restoreImage later puts back.
 */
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
    // Without a profile stream there is nothing to bring over, so this case leaves before the
    // copy.
    if (QBPDFStringValueOf(array->object(0)) == QLatin1String("ICCBased")) {
        const auto profile = array->object(1);
        if (!profile || !profile->asStream())
            return colorSpace;
    }
    const auto copy = qbpdf::SubtreeCopy::intoDocument(array, document);
    // If the copy fails, the other image's entry is used unchanged.
    return copy ? copy : colorSpace;
}

// Rebuilds the document's bytes after a change of its store; false when memory ran out.
bool rebuildDocument(const std::shared_ptr<QBPDFDocument> &document)
{
    // Only memory exhaustion is turned into false; any other exception passes through to the
    // caller.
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
    // The order is that of the operands of the PDF operator cm: a, b, c, d, e, f. Each value is
    // followed by a space, and the last space is cut off below.
    for (const double value : {m.m11(), m.m12(), m.m21(), m.m22(), m.dx(), m.dy()})
        text += qbpdf::fixedFloatBytes(value) + ' ';
    text.chop(1);
    return text;
}

// The image's unit square at its pixel size, turned by quarter turns and flipped as `ctm` lays
// it on its page, moved to start at the origin; upright when `ctm` slants it or turns it by
// another angle.
QTransform laidAtPixelSize(const QTransform &ctm, double width, double height)
{
    const auto sign = [](double value) { return value < 0 ? -1.0 : 1.0; };
    // Upright is the default, and it stays when neither test below matches. Both tests compare
    // with exact zeros, so even a tiny slant falls back to it.
    QTransform laid = QTransform::fromScale(width, height);
    if (ctm.m12() == 0 && ctm.m21() == 0 && ctm.m11() != 0 && ctm.m22() != 0)
        laid = QTransform(sign(ctm.m11()) * width, 0, 0, sign(ctm.m22()) * height, 0, 0);
    else if (ctm.m11() == 0 && ctm.m22() == 0 && ctm.m12() != 0 && ctm.m21() != 0)
        laid = QTransform(0, sign(ctm.m12()) * width, sign(ctm.m21()) * height, 0, 0, 0);
    // For a 200 x 100 pixel image and a CTM of (0, 50, -30, 0), the matrix becomes (0, 200, -100,
    // 0). The unit square then spans x from -100 to 0 and y from 0 to 200, so a shift by 100 puts
    // it at the origin on a 100 x 200 area.
    const QRectF area = laid.mapRect(QRectF(0, 0, 1, 1));
    return laid * QTransform::fromTranslate(-area.left(), -area.top());
}

// A one-page PDF showing only `image`, drawn through `matrix` on a page of the area it covers.
QByteArray pdfDataWithMatrix(const QBPDFImage &image, const QTransform &matrix)
{
    const auto [document, pageDictionary] = store().blankDocument();
    // The entries are edited in a local copy and take effect only when they are set back on the
    // page dictionary near the end.
    QBPDFDictionaryMap pageEntries = pageDictionary->dictionaryValue();
    // PDF draws an image into the unit square, so mapping that square through the matrix gives
    // exactly the area covered.
    pageEntries.insert(QStringLiteral("MediaBox"), QBPDFObjectArrayFromRect(matrix.mapRect(QRectF(0, 0, 1, 1))));

    if (image.xObject()) {
        if (const auto copy = qbpdf::SubtreeCopy::intoDocument(image.xObject(), document)) {
            // The image's optional-content group is not one this page's document lists: readers
            // would hide the image. Alone on its page, it is always shown.
            copy->resolvedStream()->dictionary()->addEntriesFromDictionary({}, {QStringLiteral("OC")});
            const auto resources = QBPDFMakeDictionaryWithID(
                {{QStringLiteral("XObject"), QBPDFMakeDictionary({{QStringLiteral("FolvexImage"), copy}})}},
                store().holder(document), store().objectCount(*document), 0);
            resources->setFlags(copy->resolvedObject()->flags() | qbpdf::ObjectFlagNoMark);
            // Must be stored before the object count is read again for the contents stream, or
            // both objects could be given the same number.
            store().setObject(*document, resources);
            pageEntries.insert(QStringLiteral("Resources"), QBPDFMakeReference(resources));
        }
    }

    // A mask has no colours of its own and is painted in the current fill colour, so that colour
    // is written before the image is drawn. Without a graphics state none is written, and PDF's
    // initial black applies.
    const auto state = image.gstate();
    const QString color = image.isImageMask() && state
                            ? qbpdf::NSStringFromStrokeAndNonStrokeCIColors(std::nullopt, state->nonstrokeColor())
                            : QString();
    // The name after the matrix and colour must match the key in the XObject resources above. The
    // matrix is set inside q and Q, so it does not outlast the drawing.
    const QByteArray content = "q\r\t\t\t\t\t\t\t   " + matrixText(matrix) + " cm\r " + color.toUtf8() +
                               " \t\t\t\t\t\t\t   /FolvexImage Do\r\t\t\t\t\t\t\t   Q";
    // If the blank page already has a contents object, its number and generation are reused and
    // the stream replaces it; otherwise a new number is taken.
    const auto oldContents = pageDictionary->dictionaryValue().value(QStringLiteral("Contents"));
    const quint32 number = oldContents ? oldContents->objectNumber() : store().objectCount(*document);
    const quint32 generation = oldContents ? oldContents->generation() : 0;
    const auto contents = QBPDFMakeStreamWithID({{QStringLiteral("Length"), QBPDFMakeDirectInteger(content.size())}}, content,
                                                {0, quint64(content.size())}, store().holder(document), number,
                                                generation);
    store().setObject(*document, contents);
    pageEntries.insert(QStringLiteral("Contents"), QBPDFMakeReference(contents));
    // Has to come before changedDocData, which would otherwise write the page without its new box,
    // resources and contents.
    pageDictionary->setDictionaryValue(pageEntries);
    return store().changedDocData(*document);
}

}

// With `rotated`, the page takes the size and turn of the CTM, in page units; without it, the
// image stands upright with one unit per pixel.
QByteArray QBPDFImage::pdfDataRotated(bool rotated) const
{
    if (rotated)
        return pdfDataWithMatrix(*this, m_gstate ? m_gstate->CTM() : QTransform(0, 0, 0, 0, 0, 0));
    return pdfDataWithMatrix(*this, QTransform::fromScale(pixelWidth(), pixelHeight()));
}

QByteArray QBPDFImage::pdfDataAsLaid() const
{
    // An image without a graphics state gets the identity matrix here and so comes out upright.
    return pdfDataWithMatrix(*this, laidAtPixelSize(m_gstate ? m_gstate->CTM() : QTransform(), pixelWidth(), pixelHeight()));
}

QImage QBPDFImage::debugQuickLookObject() const
{
    const auto rendered = qbpdf::PlatformPDFDocument::fromData(pdfData());
    const auto page = rendered ? rendered->page(1) : nullptr;
    return page ? page->image(72) : QImage();
}

// Puts the other image's data under this image's object number, while the laid position and size
// stay. Nothing is stored unless this image belongs to a document and the other has an XObject.
void QBPDFImage::replaceWithImage(const std::shared_ptr<QBPDFImage> &other, bool stripSMask)
{
    // Runs before other->xObject() is read, because compression swaps that pointer. The other
    // image keeps its CCITT stream afterwards.
    if (other)
        other->compressStream();
    const auto document = m_xObject ? m_xObject->document() : nullptr;
    const auto incoming = other ? other->xObject() : nullptr;
    if (!document || !incoming)
        return;

    QBPDFDictionaryMap entries = incoming->dictionaryValue();
    const auto ownMask = m_xObject->dictionaryValue().value(kSMask);
    // This image's own soft mask wins and needs no copying, as it already belongs to the document.
    // With stripSMask, or when there is none, the other image's mask is copied in instead.
    if (!stripSMask && ownMask) {
        entries.insert(kSMask, ownMask);
    } else if (const auto mask = incoming->streamFor(kSMask)) {
        if (const auto copy = qbpdf::SubtreeCopy::intoDocument(mask, document))
            entries.insert(kSMask, copy);
    }
    if (entries.contains(kColorSpace))
        entries.insert(kColorSpace, colorSpaceForDocument(entries.value(kColorSpace), document));
    // Between two one-bit images, this image's mask flag and Decode win, so set and clear bits
    // keep their meaning on the page. A key this image lacks leaves the incoming value.
    if (m_bitsPerComponent == 1 && other->bitspercomponent() == 1) {
        for (const QString &key : {QStringLiteral("ImageMask"), QStringLiteral("Decode")}) {
            if (const auto value = m_xObject->object(key))
                entries.insert(key, value);
        }
    }
    // Updated only now, because the test above needs the depth from before the replacement.
    m_bitsPerComponent = other->bitspercomponent();
    m_isGrayScale = other->isGrayScale();

    // The bytes are taken in their stored form, to go with the filter entries copied from the same
    // stream.
    const QByteArray bytes = incoming->storedBytes();
    const auto replacement = QBPDFMakeStreamWithID(entries, bytes, {0, quint64(bytes.size())},
                                                   store().holder(document), m_xObject->objectNumber(), m_xObject->generation());
    store().setObject(*document, replacement);
    m_xObject = replacement;
    rebuildDocument(document);
}

// Stores a one-pixel stencil mask in place of the image. m_xObject is deliberately not reassigned,
// since restoreImage needs the original stream.
void QBPDFImage::blankOutImage()
{
    const auto document = m_xObject ? m_xObject->document() : nullptr;
    if (!document)
        return;
    // One object serves four entries: a 1 x 1 image of one bit, whose single row is padded to one
    // byte.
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
    // The store already holds the blank at this point; the flag becomes true only if the
    // document's bytes could be rebuilt as well.
    m_blankedOut = rebuildDocument(document);
}

void QBPDFImage::restoreImage()
{
    const auto document = m_xObject ? m_xObject->document() : nullptr;
    if (!document)
        return;
    // Puts back whatever m_xObject holds, so after replaceWithImage that is the replacement, not
    // the first image.
    store().setObject(*document, m_xObject);
    store().updateDocData(*document);
    // Cleared last, so the flag stays set if rebuilding the bytes throws.
    m_blankedOut = false;
}
