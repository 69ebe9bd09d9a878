/*
 * Wraps the Group 4 encoder for callers that hold a QImage or raw rows. Input of either kind is
 * encoded first, then combined with the dictionary from xObjectDictionaryFor() into a stream, and
 * an empty encoder result ends the chain with none.
 */
#include "images/CCITTImage.h"

#include "codecs/CCITT.h"
#include <QBPDFKit/images/QBPDFImage.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>

using namespace Qt::StringLiterals;

std::optional<QByteArray> ccitt(const QImage &bitmap, bool inverse)
{
    if (bitmap.isNull() || (bitmap.format() != QImage::Format_Mono && bitmap.format() != QImage::Format_Grayscale8))
        return std::nullopt;
    // A view of the bitmap's own pixels without a copy. QImage pads its rows to four bytes, so the
    // real row length has to go to the encoder with it.
    const QByteArrayView bits(reinterpret_cast<const char *>(bitmap.constBits()), bitmap.sizeInBytes());
    const QByteArray encoded = ccitt(bits, bitmap.width(), bitmap.height(), bitmap.depth(), bitmap.bytesPerLine(), inverse);
    if (encoded.isEmpty())
        return std::nullopt;
    return encoded;
}

std::shared_ptr<QBPDFImage> ccittImage(const QImage &bitmap, bool inverse)
{
    const auto encoded = ccitt(bitmap, inverse);
    if (!encoded)
        return nullptr;
    return QBPDFImage::imageWithXObject(ccittStream(*encoded, bitmap.width(), bitmap.height()));
}

std::shared_ptr<QBPDFObjectStream> ccittStream(const QByteArray &encoded, qint64 width, qint64 height)
{
    // The range covers the encoded bytes from first to last.
    return QBPDFMakeStream(xObjectDictionaryFor(encoded, width, height, false), encoded, {0, quint64(encoded.size())});
}

std::shared_ptr<QBPDFObjectStream> ccittStream(QByteArrayView imageData, qint64 width, qint64 height, qint64 bpp,
                                               std::optional<qint64> bytesPerRow, bool inverse)
{
    // The fallback row length fits one bit per pixel: 10 pixels take (10 + 7) / 8 = 2 bytes. Rows
    // of another depth or with padding need an explicit length.
    const QByteArray encoded = ccitt(imageData, width, height, bpp, bytesPerRow.value_or((width + 7) / 8), inverse);
    if (encoded.isEmpty())
        return nullptr;
    return ccittStream(encoded, width, height);
}

QBPDFDictionaryMap xObjectDictionaryFor(const QByteArray &ccittData, qint64 width, qint64 height, bool onlyForUpdate)
{
    // A negative K announces Group 4 data. Columns must be written because readers otherwise
    // assume 1728.
    const QBPDFDictionaryMap parameters{{u"Columns"_s, QBPDFMakeInteger(width)}, {u"K"_s, QBPDFMakeInteger(-1)}};
    QBPDFDictionaryMap entries{{u"Filter"_s, QBPDFMakeName(u"CCITTFaxDecode"_s)},
                               {u"DecodeParms"_s, QBPDFMakeDictionary(parameters)}};
    // Stops before size and colour entries, so a caller that merges these into an existing
    // dictionary keeps its own.
    if (onlyForUpdate)
        return entries;
    entries.insert(u"Type"_s, QBPDFMakeName(u"XObject"_s));
    entries.insert(u"Subtype"_s, QBPDFMakeName(u"Image"_s));
    entries.insert(u"BitsPerComponent"_s, QBPDFMakeInteger(1));
    entries.insert(u"ColorSpace"_s, QBPDFMakeName(u"DeviceGray"_s));
    entries.insert(u"Height"_s, QBPDFMakeInteger(height));
    entries.insert(u"Width"_s, QBPDFMakeInteger(width));
    entries.insert(u"Length"_s, QBPDFMakeInteger(ccittData.size()));
    return entries;
}
