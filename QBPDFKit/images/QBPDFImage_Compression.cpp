/*
 * Classifies how an image is compressed and turns one-bit images into CCITT streams. The static
 * helpers map filter names to types and types to the family used for storing; compressionType()
 * applies the first of them to the Filter entry. compressStream() decodes the samples, encodes
 * them anew and swaps m_xObject for the result, without touching the document's store. samples()
 * only reads, and leaves the decoding to ImageResampler.
 */
#include <QBPDFKit/images/QBPDFImage.h>

#include "codecs/CCITT.h"
#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include "images/CCITTImage.h"
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include "images/DictionaryLookup.h"
#include "images/ImageResampler.h"

#include <cmath>

using namespace Qt::StringLiterals;

using CompressionType = QBPDFImage::CompressionType;

// The match is exact, so an ASCII filter or an abbreviated name gives `other`. That differs from
// `unknown`, which compressionType() returns when there is no usable filter entry.
QBPDFImage::CompressionType QBPDFImage::compressionTypeForFilterName(const QString &name)
{
    static const QHash<QString, CompressionType> types{
        {u"FlateDecode"_s, CompressionType::flate},   {u"DCTDecode"_s, CompressionType::jpeg},
        {u"JPXDecode"_s, CompressionType::jpeg2000},  {u"CCITTFaxDecode"_s, CompressionType::ccitt},
        {u"LZWDecode"_s, CompressionType::lzw},       {u"JBIG2Decode"_s, CompressionType::jbig2},
        {u"RunLengthDecode"_s, CompressionType::rle}};
    return types.value(name, CompressionType::other);
}

// Tells compressionType() to stop at this filter in a chain. CCITT and run-length are not among
// them, so they are reported only when no later filter replaces them.
bool QBPDFImage::isEnoughForImage(CompressionType type)
{
    switch (type) {
    case CompressionType::flate:
    case CompressionType::jpeg:
    case CompressionType::jpeg2000:
    case CompressionType::lzw:
    case CompressionType::jbig2:
        return true;
    default:
        return false;
    }
}

// Folds each type into one of three families: JPEG 2000 goes to JPEG, JBIG2 to CCITT, and
// everything else, including unknown, to Flate.
QBPDFImage::CompressionType QBPDFImage::keepType(CompressionType type)
{
    switch (type) {
    case CompressionType::jpeg:
    case CompressionType::jpeg2000:
        return CompressionType::jpeg;
    case CompressionType::ccitt:
    case CompressionType::jbig2:
        return CompressionType::ccitt;
    default:
        return CompressionType::flate;
    }
}

// Accepts a single name or an array of names, through a reference as well. A missing filter or an
// empty array gives `unknown`.
QBPDFImage::CompressionType QBPDFImage::compressionType() const
{
    const auto dictionary = m_xObject ? m_xObject->dictionary() : nullptr;
    const QBPDFObjectPtr filter = dictionary ? dictionary->object(u"Filter"_s) : nullptr;
    const QBPDFObjectPtr resolved = filter ? filter->resolvedObject() : nullptr;
    if (const auto name = (resolved ? resolved->asName() : nullptr))
        return compressionTypeForFilterName(name->stringValue());
    const auto array = (resolved ? resolved->asArray() : nullptr);
    if (!array)
        return CompressionType::unknown;
    const QBPDFArrayList names = array->arrayValue();
    if (names.isEmpty())
        return CompressionType::unknown;
    CompressionType type = CompressionType::unknown;
    // The whole array is checked before any name is classified, so a bad element after a known
    // filter still makes the result `unknown`.
    for (const QBPDFObjectPtr &element : names) {
        if (!element || element->objectType() != QBPDFObjectTypeName)
            return CompressionType::unknown;
    }
    // Stops at the first sufficient filter, else keeps the last one: [ASCII85Decode DCTDecode]
    // gives jpeg, [FlateDecode DCTDecode] gives flate, and [ASCII85Decode CCITTFaxDecode] gives
    // ccitt.
    for (const QBPDFObjectPtr &element : names) {
        type = compressionTypeForFilterName(element->stringValue());
        if (isEnoughForImage(type))
            break;
    }
    return type;
}

QBPDFImage::ColorType QBPDFImage::colorType() const
{
    // The gray test comes before the depth, so a one-bit image with an Indexed colour space is
    // reported as color, not monochrome.
    if (!m_isGrayScale)
        return ColorType::color;
    return m_bitsPerComponent == 1 ? ColorType::monochrome : ColorType::grayscale;
}

// Returns true only when m_xObject has been replaced. Each refusal comes before that assignment
// and leaves the image as it was.
bool QBPDFImage::compressStream()
{
    if (!m_xObject || !m_xObject->canDecodeData())
        return false;
    const auto dictionary = m_xObject->dictionary();
    if (qbpdf::DictionaryLookup::name(dictionary, u"Subtype"_s) != u"Image"_s
        || qbpdf::DictionaryLookup::integer(dictionary, u"BitsPerComponent"_s) != 1
        || !qbpdf::DictionaryLookup::isOneComponentImage(dictionary))
        return false;
    const QBPDFObjectPtr filter = dictionary->object(u"Filter"_s);
    const QBPDFObjectPtr resolvedFilter = filter ? filter->resolvedObject() : nullptr;
    if ((resolvedFilter ? resolvedFilter->asName() : nullptr) && resolvedFilter->stringValue() == u"CCITTFaxDecode"_s)
        return false;
    const double pixelsWide = pixelWidth();
    const double pixelsHigh = pixelHeight();
    // The product is formed in doubles, where large sides cannot wrap around as they could in
    // qint64. NaN and infinity are refused before the casts below.
    if (!std::isfinite(pixelsWide) || !std::isfinite(pixelsHigh) || pixelsWide < 0 || pixelsHigh < 0
        || pixelsWide * pixelsHigh > double(qbpdf::ccittMaximumPixels))
        return false;
    const auto decoded = m_xObject->decodedData();
    const QByteArray samples = decoded ? decoded->data() : QByteArray();
    const auto stream = ccittStream(samples, qint64(pixelsWide), qint64(pixelsHigh), 1, std::nullopt, true);
    if (!stream)
        return false;
    // What the samples mean stays: an inverting Decode or an indexed palette must not turn the
    // picture negative, and a mask stays a mask.
    QBPDFDictionaryMap kept;
    for (const QString &key : qbpdf::DictionaryLookup::sampleMeaningKeys()) {
        if (const QBPDFObjectPtr value = dictionary->object(key))
            kept.insert(key, value);
    }
    // An image mask may not have a ColorSpace, so when the old image had none, the one in the new
    // stream is removed while the kept entries are added.
    const bool isMask = kept.contains(u"ImageMask"_s) && !kept.contains(u"ColorSpace"_s);
    stream->dictionary()->addEntriesFromDictionary(kept, isMask ? QStringList{u"ColorSpace"_s} : QStringList{});
    m_xObject = stream;
    return true;
}

std::optional<QByteArray> QBPDFImage::samples() const
{
    const auto dictionary = m_xObject ? m_xObject->dictionary() : nullptr;
    if (!dictionary)
        return std::nullopt;
    const qint64 width = qbpdf::DictionaryLookup::integer(dictionary, QStringLiteral("Width")).value_or(0);
    const qint64 height = qbpdf::DictionaryLookup::integer(dictionary, QStringLiteral("Height")).value_or(0);
    std::optional<QByteArray> stored = qbpdf::ImageResampler::storedSamples(m_xObject, dictionary, width, height);
    // The failure flag is asked after the samples were requested, so a stream marked as failed
    // yields nothing even if bytes came back.
    if (!stored || m_xObject->decodingFailed())
        return std::nullopt;
    return stored;
}
