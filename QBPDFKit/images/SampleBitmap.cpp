/*
 * Converts the packed samples of an image into an 8-bit grey or RGB QImage. The dictionary's
 * colour space is first reduced to a component count with an optional palette and ICC profile,
 * then size, depth and data length are checked before a pixel is touched. The pixel loop reads
 * samples through SampleReader, looks them up in the palette if there is one, and hands them to
 * writePixel. These checks are what keep the unchecked pointer reads in the loop inside the sample
 * and palette buffers.
 */
#include "images/SampleBitmap.h"

#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>

#include <QColorSpace>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace qbpdf {

namespace {

// A colour space whose values map straight to grey, RGB or CMYK bytes.
struct DeviceSpace
{
    int components = 0;
    bool inverted = false; // a separation's tint: 1 is full ink, so dark
    // Filled for ICCBased spaces only; empty means that no profile is attached to the bitmap.
    QByteArray profile;
};

// The colour space as an image describes it: a device space, optionally behind a palette.
struct ImageSpace
{
    DeviceSpace device;
    bool indexed = false;
    int hival = 0;
    QByteArray palette; // (hival + 1) × device.components bytes
};

// Accepts both a string and a stream, since a palette may be stored as either. Anything else, or a
// stream without decoded data, gives an empty array.
QByteArray bytesOf(const QBPDFObjectPtr &object)
{
    if (const auto string = object ? object->asString() : nullptr)
        return string->stringData();
    const auto stream = object ? object->asStream() : nullptr;
    const auto decoded = stream ? stream->decodedData() : nullptr;
    return decoded ? decoded->data() : QByteArray();
}

std::optional<DeviceSpace> deviceSpaceOf(const QBPDFObjectPtr &colorSpace)
{
    const QBPDFObjectPtr resolved = colorSpace ? colorSpace->resolvedObject() : nullptr;
    const auto array = resolved ? resolved->asArray() : nullptr;
    const QBPDFArrayList elements = array ? array->arrayValue() : QBPDFArrayList();
    const auto name = resolved ? resolved->asName() : nullptr;
    // A space is either a bare name or an array whose first element names the family, so both
    // forms end up in one comparison.
    const QString family = name ? name->stringValue() : QBPDFStringValueOf(elements.value(0));
    if (family == "DeviceGray"_L1 || family == "CalGray"_L1 || family == "G"_L1)
        return DeviceSpace{1, false, {}};
    if (family == "DeviceRGB"_L1 || family == "CalRGB"_L1 || family == "RGB"_L1)
        return DeviceSpace{3, false, {}};
    if (family == "DeviceCMYK"_L1 || family == "CMYK"_L1)
        return DeviceSpace{4, false, {}};
    if (family == "Separation"_L1)
        return DeviceSpace{1, true, {}};
    if (family == "ICCBased"_L1) {
        const QBPDFObjectPtr profile = elements.value(1);
        const auto stream = profile ? profile->asStream() : nullptr;
        const auto dictionary = stream ? stream->dictionary() : nullptr;
        const QBPDFObjectPtr count = dictionary ? dictionary->object(u"N"_s) : nullptr;
        // A missing or non-integer count becomes 0, which the test below refuses along with other
        // unsupported counts such as 2.
        const int components = int(count ? count->asInteger().value_or(0) : 0);
        if (components == 1 || components == 3 || components == 4)
            return DeviceSpace{components, false, bytesOf(profile)};
    }
    return std::nullopt;
}

std::optional<ImageSpace> imageSpaceOf(const QBPDFObjectPtr &colorSpace)
{
    const QBPDFObjectPtr resolved = colorSpace ? colorSpace->resolvedObject() : nullptr;
    const auto array = resolved ? resolved->asArray() : nullptr;
    const QBPDFArrayList elements = array ? array->arrayValue() : QBPDFArrayList();
    const QString family = QBPDFStringValueOf(elements.value(0));
    if (family != "Indexed"_L1 && family != "I"_L1) {
        const auto device = deviceSpaceOf(colorSpace);
        return device ? std::optional(ImageSpace{*device, false, 0, {}}) : std::nullopt;
    }
    // The base goes through deviceSpaceOf, which does not know the indexed families, so a palette
    // over another palette is refused. The size test comes first because elements are then
    // accessed by position.
    const auto base = elements.size() == 4 ? deviceSpaceOf(elements[1]) : std::nullopt;
    // An absent or non-integer value becomes -1 and so fails the range check, while 0 stays valid
    // as a palette of one entry.
    const qint64 hival = elements.size() == 4 && elements[2] ? elements[2]->asInteger().value_or(-1) : -1;
    if (!base || hival < 0 || hival > 255)
        return std::nullopt;
    ImageSpace space{*base, true, int(hival), bytesOf(elements[3])};
    // Cuts a long palette and pads a short one with zero bytes, so that every index from 0 to
    // hival has a full entry. With hival 3 over RGB that is 4 × 3 = 12 bytes.
    space.palette.resize((hival + 1) * base->components, '\0');
    return space;
}

// Reads samples of `bits` bits from rows padded to whole bytes, as bytes 0-255 (the high byte
// of 16-bit samples); palette indices come as they are.
class SampleReader
{
public:
    // Keeps a reference to the data, not a copy, so the array must outlive the reader.
    SampleReader(const QByteArray &data, int bits, bool scaled) : m_data(data), m_bits(bits), m_scaled(scaled) {}

    // rowStart counts bytes and index counts samples within the row. Nothing is range-checked
    // here; the caller has to compare the data length with the rows beforehand.
    quint8 sample(qint64 rowStart, qint64 index) const
    {
        const auto *bytes = reinterpret_cast<const quint8 *>(m_data.constData()) + rowStart;
        // For 16 bits the step is two bytes, which lands on the first, high byte of each sample.
        if (m_bits >= 8)
            return bytes[index * (m_bits / 8)];
        const qint64 bit = index * m_bits;
        const int maximum = (1 << m_bits) - 1;
        // Samples are packed from the high bit down. With 2 bits and index 5, bit is 10, so byte 1
        // is shifted right by 8 - 2 - 2 = 4; a value of 2 then scales to 2 * 255 / 3 = 170.
        const int value = (bytes[bit / 8] >> (8 - m_bits - bit % 8)) & maximum;
        return quint8(m_scaled ? value * 255 / maximum : value);
    }

private:
    const QByteArray &m_data;
    int m_bits;
    bool m_scaled;
};

void writePixel(const quint8 *components, const DeviceSpace &device, uchar *pixel)
{
    switch (device.components) {
    case 1:
        *pixel = device.inverted ? 255 - components[0] : components[0];
        return;
    case 3:
        std::copy_n(components, 3, pixel);
        return;
    default:
        // The sum is computed as int, so it can pass 255 and be capped instead of wrapping. Cyan
        // 50 with black 100 gives red 105; cyan 100 with black 200 gives 0.
        for (int channel = 0; channel < 3; ++channel)
            pixel[channel] = quint8(255 - std::min(255, components[channel] + components[3]));
    }
}

} // namespace

std::optional<QImage> SampleBitmap::bitmap(const std::shared_ptr<QBPDFObjectDictionary> &dictionary,
                                           const QByteArray &samples)
{
    if (!dictionary || samples.isEmpty())
        return std::nullopt;
    // Missing or non-integer entries read as 0, which the checks below refuse for width, height
    // and depth alike.
    const auto integer = [&](const QString &key) {
        const QBPDFObjectPtr value = dictionary->object(key);
        return value ? value->asInteger().value_or(0) : 0;
    };
    const qint64 width = integer(u"Width"_s);
    const qint64 height = integer(u"Height"_s);
    const int bits = int(integer(u"BitsPerComponent"_s));
    const auto space = imageSpaceOf(dictionary->object(u"ColorSpace"_s));
    // The side limit also keeps the int casts and the size products below in range. Indexed images
    // with 16 bits are refused because the reader returns only the high byte, which is not the
    // index.
    if (!space || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide
        || (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16) || (space->indexed && bits == 16))
        return std::nullopt;
    const int sampleComponents = space->indexed ? 1 : space->device.components;
    // Rounds up to whole bytes, as each row starts on a byte boundary: 10 one-bit grey pixels take
    // (10 + 7) / 8 = 2 bytes.
    const qint64 rowBytes = (width * sampleComponents * bits + 7) / 8;
    // Surplus bytes after the last row are accepted and ignored.
    if (rowBytes * height > samples.size())
        return std::nullopt;

    const DeviceSpace &device = space->device;
    const bool gray = device.components == 1;
    QImage bitmap(int(width), int(height), gray ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    // QImage is null when its memory cannot be allocated.
    if (bitmap.isNull())
        return std::nullopt;
    // Palette indices must stay unscaled: a 4-bit index 3 would otherwise become 51.
    const SampleReader reader(samples, bits, !space->indexed);
    const auto *palette = reinterpret_cast<const quint8 *>(space->palette.constData());
    std::array<quint8, 4> components{};
    for (qint64 y = 0; y < height; ++y) {
        // Fetched per row because QImage pads its lines to 32-bit boundaries, so rows need not
        // follow each other directly.
        uchar *line = bitmap.scanLine(int(y));
        for (qint64 x = 0; x < width; ++x) {
            const quint8 *pixelComponents = components.data();
            if (space->indexed) {
                // Caps an index beyond the palette at its last entry: a 4-bit sample of 15 with
                // hival 9 reads entry 9.
                const int index = std::min<int>(reader.sample(y * rowBytes, x), space->hival);
                pixelComponents = palette + index * device.components;
            } else {
                for (int component = 0; component < sampleComponents; ++component)
                    components[component] = reader.sample(y * rowBytes, x * sampleComponents + component);
            }
            writePixel(pixelComponents, device, line + x * (gray ? 1 : 3));
        }
    }
    // Four-component pixels have already been turned into RGB by writePixel, so a CMYK profile
    // would no longer describe them.
    if (!device.profile.isEmpty() && device.components != 4)
        bitmap.setColorSpace(QColorSpace::fromIccProfile(device.profile));
    return bitmap;
}

} // namespace qbpdf
