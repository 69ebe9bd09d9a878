/*
 * Shrinks the image held in a PDF stream and stores it again in fewer bytes. The resample() method
 * works out the sample layout, decodes the data to one byte per component, reduces it by box
 * averages or picked samples, and encodes it as Group 4, JPEG or Flate. The stream is changed in
 * the last steps only, once an encoding smaller than the stored bytes is at hand; each earlier
 * exit leaves its dictionary and data as they were. Samples is the form shared by the steps in
 * between, and SampleLayout carries the facts that steer them.
 */
#include "images/ImageResampler.h"

#include "codecs/CCITTDecoder.h"
#include "codecs/QBPDFZlib.h"
#include "images/DictionaryLookup.h"
#include "images/DocumentStoreHost.h"

#include "codecs/CCITT.h"
#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include "images/CCITTImage.h"
#include <QBPDFKit/images/QBPDFImage.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <optional>

using namespace Qt::StringLiterals;

namespace qbpdf {

namespace {

// Far beyond real scans, and small enough that the averaging sums cannot overflow.
constexpr qint64 kMostPixels = qint64(1) << 28;
constexpr int kJpegQuality = 85;
// Tried in turn when the usual quality would not make a JPEG smaller than its original.
constexpr int kLowerJpegQualities[] = {75, 60, 45};

// How the stored samples are to be read. For one-bit images inkBit also decides to which side a
// mixed box falls in encoded().
struct SampleLayout
{
    int components = 0;
    int bits = 0;
    bool indexed = false;
    // The one-bit sample value that paints ink (black, a stencil's colour, a separation's
    // colorant): an inverting Decode turns it round.
    int inkBit = 0;
};

// Gives the number of components of a colour space, written either as a name or as an array headed
// by its family name. Unknown families, and profiles whose N lies outside 1 to 4, give none, which
// layoutOf() turns into a refusal. The flag is set for palettes and otherwise left untouched, so
// the caller must pass it in as false.
std::optional<int> componentsOf(const QBPDFObjectPtr &colorSpace, bool &indexed)
{
    const QBPDFObjectPtr resolved = colorSpace ? colorSpace->resolvedObject() : nullptr;
    const auto name = resolved ? resolved->asName() : nullptr;
    const auto array = resolved ? resolved->asArray() : nullptr;
    const QBPDFArrayList elements = array ? array->arrayValue() : QBPDFArrayList();
    // For a missing or empty array value(0) yields a null object instead of reading out of range.
    const QString family = name ? name->stringValue() : QBPDFStringValueOf(elements.value(0));
    // Inline images may use the short names.
    if (family == u"DeviceGray"_s || family == u"G"_s || family == u"CalGray"_s || family == u"Separation"_s)
        return 1;
    if (family == u"DeviceRGB"_s || family == u"RGB"_s || family == u"CalRGB"_s || family == u"Lab"_s)
        return 3;
    if (family == u"DeviceCMYK"_s || family == u"CMYK"_s)
        return 4;
    if (family == u"Indexed"_s || family == u"I"_s) {
        // A palette sample is one component, but a number to look up, not an intensity: it must
        // not be averaged or sent through JPEG.
        indexed = true;
        return 1;
    }
    if (family == u"ICCBased"_s) {
        const auto profile = elements.size() > 1 ? DictionaryLookup::dictionaryOf(elements.at(1)) : nullptr;
        const std::optional<qint64> count = profile ? DictionaryLookup::integer(profile, u"N"_s) : std::nullopt;
        if (count && *count >= 1 && *count <= 4)
            return int(*count);
    }
    return std::nullopt;
}

// A separation's samples are amounts of its colorant: there 1 is ink, where 0 is black in gray.
bool isSeparation(const QBPDFObjectPtr &colorSpace)
{
    const QBPDFObjectPtr resolved = colorSpace ? colorSpace->resolvedObject() : nullptr;
    const auto array = resolved ? resolved->asArray() : nullptr;
    return array && QBPDFStringValueOf(array->arrayValue().value(0)) == u"Separation"_s;
}

// Accepts eight-bit images of a known colour space and one-bit images of one component; other
// depths give none, and the image stays as it is.
std::optional<SampleLayout> layoutOf(const std::shared_ptr<QBPDFObjectDictionary> &dictionary)
{
    const QBPDFObjectPtr decode = dictionary->object(u"Decode"_s);
    const auto decodeArray = decode ? decode->asArray() : nullptr;
    const QBPDFObjectPtr first = decodeArray ? decodeArray->arrayValue().value(0) : nullptr;
    // A Decode of [1 0] starts with 1 and makes 1 the ink; [0 1], or no Decode, leaves ink at 0.
    const int inkBit = first && first->asNumber().value_or(0) >= 0.5 ? 1 : 0;
    const QBPDFObjectPtr mask = dictionary->object(u"ImageMask"_s);
    // A stencil mask is one bit deep by definition, so neither ColorSpace nor BitsPerComponent is
    // consulted.
    if (const auto flag = mask ? mask->asBoolean() : std::nullopt; flag && *flag)
        return SampleLayout{1, 1, false, inkBit};
    SampleLayout layout;
    const QBPDFObjectPtr colorSpace = dictionary->object(u"ColorSpace"_s);
    // Without a Decode a separation therefore has ink at 1; an inverting one brings it back to 0.
    layout.inkBit = isSeparation(colorSpace) ? 1 - inkBit : inkBit;
    const auto components = componentsOf(colorSpace, layout.indexed);
    layout.components = components.value_or(0);
    layout.bits = int(DictionaryLookup::integer(dictionary, u"BitsPerComponent"_s).value_or(0));
    const bool taken = (layout.bits == 8 && layout.components >= 1) || (layout.bits == 1 && layout.components == 1);
    return taken ? std::optional(layout) : std::nullopt;
}

// Eight-bit samples of one byte per component, rows without padding.
struct Samples
{
    QByteArray bytes;
    qint64 width = 0;
    qint64 height = 0;
    int components = 1;

    qint64 rowBytes() const { return width * components; }
};

// Spreads bits to the bytes 0 and 255, so that a box average measures the share of set bits. The
// caller must have checked that the packed data holds all rows.
Samples unpackedBits(QByteArrayView packed, qint64 width, qint64 height)
{
    Samples samples{QByteArray(width * height, Qt::Uninitialized), width, height, 1};
    const qint64 stride = (width + 7) / 8;
    for (qint64 y = 0; y < height; ++y) {
        for (qint64 x = 0; x < width; ++x) {
            // The leftmost pixel is the highest bit: pixel 10 is found in byte 1 under the mask
            // 0x80 >> 2 = 0x20.
            const bool set = quint8(packed[y * stride + x / 8]) & (0x80 >> (x % 8));
            samples.bytes[y * width + x] = set ? char(0xFF) : char(0);
        }
    }
    return samples;
}

// Averages at or above `threshold` become set bits.
QByteArray packedBits(const Samples &samples, quint8 threshold)
{
    // Rows end on whole bytes, and the zero fill leaves the unused bits at the end of a row clear.
    const qint64 stride = (samples.width + 7) / 8;
    QByteArray packed(stride * samples.height, '\0');
    for (qint64 y = 0; y < samples.height; ++y) {
        for (qint64 x = 0; x < samples.width; ++x) {
            if (quint8(samples.bytes[y * samples.width + x]) >= threshold)
                packed[y * stride + x / 8] = char(quint8(packed[y * stride + x / 8]) | (0x80 >> (x % 8)));
        }
    }
    return packed;
}

// The source span [first, last) each target position covers: at least one source position.
QList<std::pair<qint64, qint64>> spans(qint64 source, qint64 target)
{
    QList<std::pair<qint64, qint64>> result;
    result.reserve(target);
    for (qint64 index = 0; index < target; ++index) {
        const qint64 first = index * source / target;
        // The end of one span is the start of the next, so no source position is skipped when
        // shrinking: 10 onto 4 gives [0,2), [2,5), [5,7) and [7,10). The max() matters when the
        // target is larger than the source, where a span would otherwise be empty and its average
        // would divide by zero.
        result.append({first, std::max(first + 1, (index + 1) * source / target)});
    }
    return result;
}

// Box averages of the source; with `pick`, the centre sample of each box instead.
Samples resampled(const Samples &source, qint64 width, qint64 height, bool pick)
{
    Samples target{QByteArray(width * height * source.components, Qt::Uninitialized), width, height, source.components};
    const auto columns = spans(source.width, width);
    const auto rows = spans(source.height, height);
    QList<quint64> sums(source.components);
    for (qint64 y = 0; y < height; ++y) {
        const auto [top, bottom] = rows.at(y);
        for (qint64 x = 0; x < width; ++x) {
            const auto [left, right] = columns.at(x);
            char *out = target.bytes.data() + (y * width + x) * source.components;
            if (pick) {
                // The midpoint stays inside the half-open span: [2,5) gives 3, and [2,3) gives 2.
                const char *in = source.bytes.constData() + ((top + bottom) / 2 * source.width + (left + right) / 2) * source.components;
                std::copy(in, in + source.components, out);
                continue;
            }
            // The list is reused for all pixels, so it has to start from zero at each one.
            sums.fill(0);
            for (qint64 row = top; row < bottom; ++row) {
                const char *in = source.bytes.constData() + (row * source.width + left) * source.components;
                for (qint64 column = left; column < right; ++column) {
                    for (int component = 0; component < source.components; ++component)
                        sums[component] += quint8(*in++);
                }
            }
            // Adding half the count rounds to the nearest value: a sum of 7 over 2 samples gives
            // (7 + 1) / 2 = 4.
            const quint64 count = quint64((bottom - top) * (right - left));
            for (int component = 0; component < source.components; ++component)
                out[component] = char((sums[component] + count / 2) / count);
        }
    }
    return target;
}

QByteArray jpegData(const Samples &samples, int quality)
{
    // The QImage borrows the sample bytes, which must outlive it. The row length is passed because
    // the rows have no padding, while QImage would otherwise expect rows aligned to four bytes.
    // Callers ensure one or three components through isJpegKept().
    const QImage image(reinterpret_cast<const uchar *>(samples.bytes.constData()), int(samples.width),
                       int(samples.height), qsizetype(samples.rowBytes()),
                       samples.components == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    // Empty bytes stand for a failed write; resample() and smallerEncoding() both test for them.
    return writer.write(image) ? encoded : QByteArray();
}

// The encoded samples and the Filter and DecodeParms entries that read them.
struct Encoding
{
    QByteArray data;
    QBPDFDictionaryMap entries;
};

Encoding jpegEncoding(const Samples &samples, int quality)
{
    return {jpegData(samples, quality), {{u"Filter"_s, QBPDFMakeName(u"DCTDecode"_s)}}};
}

Encoding flateEncoding(const Samples &samples)
{
    return {deflateData(samples.bytes), {{u"Filter"_s, QBPDFMakeName(u"FlateDecode"_s)}}};
}

// JPEG keeps photographs small; CMYK and palette indices would not survive it.
bool isJpegKept(const SampleLayout &layout, bool wasJpeg)
{
    return wasJpeg && !layout.indexed && (layout.components == 1 || layout.components == 3);
}

Encoding encoded(const Samples &samples, const SampleLayout &layout, bool wasJpeg)
{
    // The two thresholds mirror each other. In a box of 2 by 2 with one ink pixel, ink 1 averages
    // to 64, which reaches 0x40 and sets the bit; ink 0 averages to 191, which stays below 0xC0
    // and leaves the bit clear. Both come out as ink.
    if (layout.bits == 1) {
        // A pixel a quarter covered by ink stays ink, so thin strokes and small print survive.
        const quint8 threshold = layout.inkBit == 1 ? 0x40 : 0xC0;
        const QByteArray data =
            ccitt(packedBits(samples, threshold), samples.width, samples.height, 1, (samples.width + 7) / 8, true);
        // Asks for the filter entries only; resample() keeps the image's other entries and writes
        // the new size itself.
        return {data, xObjectDictionaryFor(data, samples.width, samples.height, true)};
    }
    if (isJpegKept(layout, wasJpeg))
        return jpegEncoding(samples, kJpegQuality);
    return flateEncoding(samples);
}

// The samples with the PNG Sub predictor, Flate-compressed: flat areas become runs of zeros.
Encoding predictedFlate(const Samples &samples)
{
    // Each output row is one byte longer than its samples, because PNG prediction puts the row's
    // filter type in front.
    const qint64 rowBytes = samples.rowBytes();
    QByteArray rows(samples.height * (rowBytes + 1), Qt::Uninitialized);
    for (qint64 y = 0; y < samples.height; ++y) {
        const char *in = samples.bytes.constData() + y * rowBytes;
        char *out = rows.data() + y * (rowBytes + 1);
        out[0] = 1; // Sub
        // Each byte becomes its difference from the same component one pixel to the left, modulo
        // 256; the first pixel has no neighbour and is kept. The RGB row 10 20 30, 12 20 31 is
        // written as 1, 10 20 30, 2 0 1.
        for (qint64 x = 0; x < rowBytes; ++x)
            out[x + 1] = char(quint8(in[x]) - (x >= samples.components ? quint8(in[x - samples.components]) : 0));
    }
    // The reader needs the row shape to undo the prediction: without Colors and Columns it would
    // assume one component and one column.
    const QBPDFDictionaryMap parameters{{u"Predictor"_s, QBPDFMakeInteger(11)},
                                        {u"Colors"_s, QBPDFMakeInteger(samples.components)},
                                        {u"BitsPerComponent"_s, QBPDFMakeInteger(8)},
                                        {u"Columns"_s, QBPDFMakeInteger(samples.width)}};
    return {deflateData(rows),
            {{u"Filter"_s, QBPDFMakeName(u"FlateDecode"_s)}, {u"DecodeParms"_s, QBPDFMakeDictionary(parameters)}}};
}

// What to store when the usual encoding of `target`, resampled from `source`, would not be
// smaller than `limit` bytes: a JPEG at lower qualities; other images picked, not averaged, so
// that flat artwork gains no new colours, Flate with the PNG Sub predictor or without. None
// when nothing fits.
std::optional<Encoding> smallerEncoding(const Samples &source, const Samples &target, const SampleLayout &layout,
                                        bool wasJpeg, qsizetype limit)
{
    // One-bit images were already encoded as Group 4, and there is no second choice for them.
    if (layout.bits == 1)
        return std::nullopt;
    if (isJpegKept(layout, wasJpeg)) {
        // The qualities run downward, so the first result that fits is also the best one.
        for (const int quality : kLowerJpegQualities) {
            Encoding encoding = jpegEncoding(target, quality);
            if (!encoding.data.isEmpty() && encoding.data.size() < limit)
                return encoding;
        }
        return std::nullopt;
    }
    // Palette images were already picked rather than averaged in resample(), so their target can
    // be used as it is.
    const Samples picked = layout.indexed ? target : resampled(source, target.width, target.height, true);
    // Sub shrinks smooth rows and can grow rows of changing colours, so both are tried.
    Encoding encoding = predictedFlate(picked);
    if (Encoding plain = flateEncoding(picked); !plain.data.isEmpty() && plain.data.size() < encoding.data.size())
        encoding = std::move(plain);
    // An encoding of exactly the limit is refused as well, since it would save nothing.
    return !encoding.data.isEmpty() && encoding.data.size() < limit ? std::optional(encoding) : std::nullopt;
}

// Recognises a Filter written as a single name; an array of filters reads as an empty name and
// gives false.
bool isFax(const std::shared_ptr<QBPDFObjectDictionary> &dictionary)
{
    const QString filter = DictionaryLookup::name(dictionary, u"Filter"_s);
    return filter == u"CCITTFaxDecode"_s || filter == u"CCF"_s; // the second as inline images write it
}

} // namespace

// Gives the image's samples in their stored depth, from the stream's own decoder where it has one
// and from CCITTDecoder for fax data. None means that the data cannot be decoded here, which
// resample() reports as Undecodable.
std::optional<QByteArray> ImageResampler::storedSamples(const std::shared_ptr<QBPDFObjectStream> &stream,
                                        const std::shared_ptr<QBPDFObjectDictionary> &dictionary, qint64 width,
                                        qint64 height)
{
    if (stream->canDecodeData()) {
        const auto decoded = stream->decodedData();
        // Missing data becomes an empty array, not none, so that resample() meets it in its checks
        // for failed decoding and for truncated samples.
        return decoded ? decoded->data() : QByteArray();
    }
    if (!isFax(dictionary))
        return std::nullopt;
    const auto parameters = DictionaryLookup::dictionaryOf(dictionary->object(u"DecodeParms"_s));
    const auto flag = [&parameters](const QString &key) {
        const QBPDFObjectPtr value = parameters ? parameters->object(key) : nullptr;
        return value && value->asBoolean().value_or(false);
    };
    const qint64 k = parameters ? DictionaryLookup::integer(parameters, u"K"_s).value_or(0) : 0;
    // When the parameters are silent, K is 0 and Columns 1728, the defaults of the PDF standard.
    const qint64 columns = parameters ? DictionaryLookup::integer(parameters, u"Columns"_s).value_or(1728) : 1728;
    // The decoder is asked for rows of the image's width, so data coded for another row length is
    // refused.
    if (columns != width)
        return std::nullopt;
    const QByteArray rows = CCITTDecoder::decode(stream->storedBytes(), width, height,
                                                 CCITTDecoder::Parameters{k, flag(u"EncodedByteAlign"_s), flag(u"BlackIs1"_s)});
    return rows.isEmpty() ? std::nullopt : std::optional(rows);
}

// Tells whether a one-bit image could gain from Group 4 even at its present size. Despite the
// name, a stream under some other compression qualifies too, as long as it can be decoded and is
// not CCITT already.
bool ImageResampler::isUncompressedBilevel(const std::shared_ptr<QBPDFObjectStream> &stream)
{
    const auto dictionary = stream ? stream->dictionary() : nullptr;
    const auto layout = dictionary ? layoutOf(dictionary) : std::nullopt;
    return layout && layout->bits == 1 && stream->canDecodeData()
        && QBPDFImage::imageWithXObject(stream)->compressionType() != QBPDFImage::CompressionType::ccitt;
}

// Reduces the image to the given size, or re-encodes it at its own size when it is one-bit and not
// yet CCITT. The outcome tells the caller why nothing changed: Unchanged for images that need no
// work or are not handled, Undecodable for data that cannot be read, NotSmaller when no encoding
// saves bytes.
ImageResampler::Outcome ImageResampler::resample(const std::shared_ptr<QBPDFObjectStream> &stream, QSize size)
{
    const auto dictionary = stream ? stream->dictionary() : nullptr;
    const auto layout = dictionary ? layoutOf(dictionary) : std::nullopt;
    const qint64 width = dictionary ? DictionaryLookup::integer(dictionary, u"Width"_s).value_or(0) : 0;
    const qint64 height = dictionary ? DictionaryLookup::integer(dictionary, u"Height"_s).value_or(0) : 0;
    // Dividing the limit by the height avoids multiplying two sizes taken from the file, which
    // could overflow. The height is known to be at least 1 by then.
    if (!layout || width < 1 || height < 1 || width > kMostPixels / height)
        return Outcome::Unchanged;
    // Images are never enlarged, and a requested size of zero or less becomes one pixel.
    const qint64 newWidth = std::clamp<qint64>(size.width(), 1, width);
    const qint64 newHeight = std::clamp<qint64>(size.height(), 1, height);
    if (newWidth == width && newHeight == height && !isUncompressedBilevel(stream))
        return Outcome::Unchanged;
    const std::optional<QByteArray> stored = storedSamples(stream, dictionary, width, height);
    // The failure flag is read after storedSamples(), since that call is what triggers the
    // decoding.
    if (!stored || stream->decodingFailed())
        return Outcome::Undecodable;
    const QByteArray &data = *stored;
    // One-bit rows are padded to whole bytes, eight-bit rows are not: 10 pixels take 2 bytes at
    // one bit and 30 bytes in RGB.
    const qint64 rowBytes = layout->bits == 1 ? (width + 7) / 8 : width * layout->components;
    // A truncated image is left alone: nothing is read past its samples.
    if (data.size() < rowBytes * height)
        return Outcome::Unchanged;
    // Bytes beyond the last row are cut off, so that Samples holds exactly its rows.
    const Samples source = layout->bits == 1 ? unpackedBits(data, width, height)
                                             : Samples{data.left(rowBytes * height), width, height, layout->components};
    // Has to be read before the stream receives its new data and filter.
    const bool wasJpeg = QBPDFImage::imageWithXObject(stream)->compressionType() == QBPDFImage::CompressionType::jpeg;
    // Palette images are picked: the average of indices 2 and 8 would be 5, an entry with no
    // relation to either colour.
    const Samples target = resampled(source, newWidth, newHeight, layout->indexed);
    Encoding encoding = encoded(target, *layout, wasJpeg);
    if (encoding.data.isEmpty())
        return Outcome::Unchanged;
    // Recompression is for making files smaller: a stream that would grow tries a smaller
    // encoding, and keeps its original when none is smaller.
    const qsizetype limit = stream->storedBytes().size();
    if (encoding.data.size() >= limit) {
        std::optional<Encoding> smaller = smallerEncoding(source, target, *layout, wasJpeg, limit);
        if (!smaller)
            return Outcome::NotSmaller;
        encoding = std::move(*smaller);
    }
    // Starts from a copy of the existing entries, so that ColorSpace, Decode and masks survive and
    // just the size changes here.
    QBPDFDictionaryMap entries = dictionary->dictionaryValue();
    entries.insert(u"Width"_s, QBPDFMakeInteger(newWidth));
    entries.insert(u"Height"_s, QBPDFMakeInteger(newHeight));
    stream->setDictionary(QBPDFMakeDictionary(entries));
    // Supplies the bytes together with the Filter and DecodeParms entries that describe them, as
    // the two must match.
    stream->updateEncodedData(encoding.data, encoding.entries);
    // A stream with object number 0 is a direct object and has no place of its own in the
    // document's store.
    if (const auto document = stream->document(); document && stream->objectNumber() != 0)
        DocumentStoreHost::installed().setObject(*document, stream);
    return Outcome::Resampled;
}

} // namespace qbpdf
