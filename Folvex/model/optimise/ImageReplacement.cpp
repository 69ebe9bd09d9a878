/*
 * Builds new image streams from bitmaps and puts them in the place of stored ones. encoded()
 * chooses by bit depth between a one-bit image and 8-bit grey or RGB, and copied() duplicates the
 * stored stream instead; both results stand apart from the document, so a caller can weigh them
 * with storedLength() and drop them. Only install() changes the document, and it keeps the
 * object's number. A null image stands for failure throughout.
 */
#include "model/optimise/ImageReplacement.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/images/QBPDFImage.h>
#include <QBPDFKit/objects/QBPDFObjectBoolean.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectDirectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>

#include <QBuffer>
#include <QImageWriter>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The libjpeg quality the engine's JPEG filter description gives for a quality of 0 to 100.
int libjpegQuality(int quality)
{
    const QVariantMap filter = QBPDFImage::jpegQuartzFilterWithQuality(quality);
    const QVariantMap imageSettings = filter.value(u"FilterData"_s)
                                          .toMap()
                                          .value(u"ColorSettings"_s)
                                          .toMap()
                                          .value(u"ImageSettings"_s)
                                          .toMap();
    // A missing level of the nested maps gives an empty map and so 0 here, which the next line
    // turns into 50.
    const double compression = imageSettings.value(u"Compression Quality"_s).toDouble();
    // Maps -1 to 1 onto 0 to 100: -1 gives 0, 0.5 gives 75 and 1 gives 100. Values outside that
    // range are clamped.
    return std::clamp(int(std::lround(compression * 50 + 50)), 0, 100);
}

QByteArray jpegBytes(const QImage &image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(libjpegQuality(quality));
    // A failed write gives empty bytes, even if some were written, and imageOf() turns those into
    // null.
    return writer.write(image) ? bytes : QByteArray();
}

QByteArray deflated(const QByteArray &plain)
{
    // The stream serves only as the encoder; its stored bytes are the compressed ones.
    return QBPDFMakeStreamByDeflating(plain)->storedBytes();
}

// The bitmap's rows without padding.
QByteArray packedRows(const QImage &image, qsizetype rowBytes)
{
    // May start uninitialised because the loop fills each row in full. QImage pads rows to four
    // bytes: a one-bit row of 10 pixels takes 4 bytes there and 2 here.
    QByteArray rows(rowBytes * image.height(), Qt::Uninitialized);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(rows.data() + y * rowBytes, image.constScanLine(y), size_t(rowBytes));
    return rows;
}

std::shared_ptr<QBPDFImage> imageOf(QBPDFDictionaryMap entries, const QByteArray &bytes, const QString &filter)
{
    if (bytes.isEmpty())
        return nullptr;
    // Set here, next to the bytes, so that Filter and Length always describe what the stream
    // holds.
    entries.insert(u"Filter"_s, QBPDFMakeName(filter));
    entries.insert(u"Length"_s, QBPDFMakeDirectInteger(bytes.size()));
    return QBPDFImage::imageWithXObject(QBPDFMakeStream(entries, bytes, {0, quint64(bytes.size())}));
}

// Copies the entries of `own` that say what stored samples mean.
void keepMeaning(QBPDFDictionaryMap &entries, const QBPDFObjectStream &own, const QStringList &keys)
{
    for (const QString &key : keys) {
        // A key the stored image lacks leaves the entry in `entries` as it was.
        if (const QBPDFObjectPtr value = own.dictionaryValue().value(key))
            entries.insert(key, value);
    }
}

std::shared_ptr<QBPDFImage> oneBitImage(const QBPDFObjectStream &own, const QImage &bitmap, bool rawSamples,
                                        QBPDFDictionaryMap entries)
{
    entries.insert(u"BitsPerComponent"_s, QBPDFMakeDirectInteger(1));
    // A stencil mask may leave out BitsPerComponent, so ImageMask is asked as well.
    const bool ownIsOneBit = own.integerFor(u"BitsPerComponent"_s) == 1 || own.booleanFor(u"ImageMask"_s).value_or(false);
    if (rawSamples && ownIsOneBit)
        keepMeaning(entries, own, {u"ColorSpace"_s, u"Decode"_s, u"ImageMask"_s});
    else
        entries.insert(u"ColorSpace"_s, QBPDFMakeName(u"DeviceGray"_s));
    // Puts the leftmost pixel in the highest bit, the order PDF samples have. The row length
    // rounds up to whole bytes: 10 pixels need (10 + 7) / 8 = 2.
    const QImage mono = bitmap.convertToFormat(QImage::Format_Mono);
    const auto image = imageOf(entries, deflated(packedRows(mono, (mono.width() + 7) / 8)), u"FlateDecode"_s);
    // The Flate stream is already a complete image, so the result of this further compression is
    // not tested.
    if (image)
        image->compressStream();
    return image;
}

std::shared_ptr<QBPDFImage> levelsImage(const QBPDFImage &own, const QImage &bitmap, bool rawSamples,
                                        std::optional<int> jpegQuality, QBPDFDictionaryMap entries)
{
    const bool gray = bitmap.format() == QImage::Format_Grayscale8;
    // Any format other than 8-bit grey becomes three bytes per pixel, which the row length and the
    // colour space below rely on.
    const QImage levels = gray ? bitmap : bitmap.convertToFormat(QImage::Format_RGB888);
    entries.insert(u"BitsPerComponent"_s, QBPDFMakeDirectInteger(8));
    // Samples of the same kind keep the colour space (and its profile) they were stored with.
    if (rawSamples && own.bitspercomponent() == 8 && own.isGrayScale() == gray)
        keepMeaning(entries, *own.xObject(), {u"ColorSpace"_s, u"Decode"_s});
    else
        entries.insert(u"ColorSpace"_s, QBPDFMakeName(gray ? u"DeviceGray"_s : u"DeviceRGB"_s));
    if (jpegQuality)
        return imageOf(entries, jpegBytes(levels, *jpegQuality), u"DCTDecode"_s);
    // A row of 5 pixels is 5 bytes in grey and 15 in RGB.
    return imageOf(entries, deflated(packedRows(levels, qsizetype(levels.width()) * (gray ? 1 : 3))), u"FlateDecode"_s);
}

} // namespace

namespace ImageReplacement {

std::shared_ptr<QBPDFImage> encoded(const QBPDFImage &own, const ImprintImage::Bitmap &bitmap, std::optional<int> jpegQuality)
{
    const auto stream = own.xObject();
    if (!stream || bitmap.image.isNull())
        return nullptr;
    // A fresh dictionary: of the stored image's entries only those named to keepMeaning() come
    // across, here or in install().
    QBPDFDictionaryMap entries{{u"Type"_s, QBPDFMakeName(u"XObject"_s)},
                               {u"Subtype"_s, QBPDFMakeName(u"Image"_s)},
                               {u"Width"_s, QBPDFMakeDirectInteger(bitmap.image.width())},
                               {u"Height"_s, QBPDFMakeDirectInteger(bitmap.image.height())}};
    // One-bit bitmaps ignore the JPEG quality.
    if (bitmap.image.depth() == 1)
        return oneBitImage(*stream, bitmap.image, bitmap.rawSamples, entries);
    return levelsImage(own, bitmap.image, bitmap.rawSamples, jpegQuality, entries);
}

std::shared_ptr<QBPDFImage> copied(const QBPDFImage &own)
{
    const auto stream = own.xObject();
    const auto copy = stream ? std::dynamic_pointer_cast<QBPDFObjectStream>(stream->copy()) : nullptr;
    return copy ? QBPDFImage::imageWithXObject(copy) : nullptr;
}

qint64 storedLength(const QBPDFImage &image)
{
    const auto stream = image.xObject();
    // The length of the encoded bytes, not of the decoded samples, so old and new images compare
    // by the space they take.
    return stream ? qint64(stream->range().length) : 0;
}

bool install(QBPDFImage &own, const QBPDFImage &other)
{
    const auto stream = own.xObject();
    const auto incoming = other.xObject();
    const auto document = stream ? stream->document() : nullptr;
    // The new stream is stored under the old one's number, so an image without one, such as an
    // inline image, cannot be replaced. All checks come before the first change.
    if (!document || !incoming || stream->objectNumber() == 0 || own.isInline())
        return false;
    QBPDFDictionaryMap entries = incoming->dictionaryValue();
    // The new entries carry no mask of their own when built by encoded(); without this the picture
    // would lose its transparency.
    keepMeaning(entries, *stream, {u"SMask"_s, u"Mask"_s});
    const QByteArray bytes = incoming->storedBytes();
    entries.insert(u"Length"_s, QBPDFMakeDirectInteger(bytes.size()));
    // The same number and generation, so that references to the image elsewhere in the document
    // lead to the new stream.
    const auto replacement = QBPDFMakeStreamWithID(entries, bytes, {0, quint64(bytes.size())}, stream->holder(),
                                                   stream->objectNumber(), stream->generation());
    document->setObject(replacement, stream->objectNumber(), stream->generation());
    // Lets the image object in hand use the stream the document now holds, not the one it
    // replaced.
    own.setXObject(replacement);
    return true;
}

} // namespace ImageReplacement
