/*
 * Encodes a bitmap row by row, describing each row's colour changes relative to the row above.
 * ccitt() checks the sizes, then gives encodeRow a view of the current row and one of its
 * predecessor. encodeRow picks a coding mode for each step and appends the bits to one writer
 * shared by the whole image, so codes run on across row ends.
 */
#include "codecs/CCITT.h"

#include "codecs/BitData.h"
#include "codecs/CCITTFaxCodes.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr quint64 kEndOfFacsimileBlock = 0x001001;
// The longest make-up code plus the longest terminating code, 2560 + 63.
constexpr qint64 kLongestTerminatedRun = 2623;
constexpr qint64 kLongestMakeUp = 2560;

// One row of pixels read in place; none stands for the imaginary all-white reference line.
class PixelRow
{
public:
    PixelRow(const uchar *bytes, bool wide, quint8 white) : m_bytes(bytes), m_wide(wide), m_white(white) {}

    quint8 at(qint64 x) const
    {
        if (!m_bytes)
            return m_white;
        if (m_wide)
            return m_bytes[x];
        return (m_bytes[x >> 3] >> (7 - (x & 7))) & 1 ? 0xFF : 0x00;
    }
    bool isImaginary() const { return !m_bytes; }
    // The first position from `from` whose pixel is (or is not) `colour`; `width` when none.
    qint64 find(qint64 from, qint64 width, quint8 colour, bool same) const
    {
        // Clamping lets callers pass positions beyond the row, such as b1 + 1 when b1 is already
        // `width`.
        qint64 x = std::clamp<qint64>(from, 0, width);
        while (x < width && (at(x) == colour) != same)
            ++x;
        return x;
    }

private:
    const uchar *m_bytes;
    bool m_wide;
    quint8 m_white;
};

// Splits a run into make-up codes and one terminating code: 200 becomes table[66] for 192, then
// table[8].
void writeRun(BitData &bits, qint64 length, const CCITTFaxCodes::Table &table)
{
    const auto write = [&bits](const CCITTFaxCodes::Code &code) { bits.consume(quint64(code.value), code.length); };
    while (length > kLongestTerminatedRun) {
        write(table[103]);
        length -= kLongestMakeUp;
    }
    if (length >= 64) {
        write(table[63 + length / 64]);
        length %= 64;
    }
    // Written even for a remainder of 0, because only a terminating code ends a run.
    write(table[length]);
}

// `offset` must lie between -3 and 3; it is shifted by 3 to index the table.
void writeVertical(BitData &bits, qint64 offset)
{
    static constexpr struct
    {
        quint8 value;
        int length;
    } codes[7] = {{0b0000010, 7}, {0b000010, 6}, {0b010, 3}, {0b1, 1}, {0b011, 3}, {0b000011, 6}, {0b0000011, 7}};
    bits.consume(codes[offset + 3].value, codes[offset + 3].length);
}

void encodeRow(BitData &bits, const PixelRow &line, const PixelRow &reference, qint64 width, quint8 white)
{
    // Stands just before the row, so that a change in column 0 is still found.
    qint64 a0 = -1;
    quint8 colour = white;
    while (true) {
        qint64 b1 = width;
        qint64 b2 = width;
        if (!reference.isImaginary()) {
            // The inner search reaches the current colour on the reference row, the outer one the
            // change after it. With black in columns 4 to 6 and a0 = 4 on black, b1 is 7.
            b1 = a0 < 0 ? reference.find(0, width, colour, false)
                        : reference.find(reference.find(a0, width, colour, true) + 1, width, colour, false);
            b2 = reference.find(b1 + 1, width, colour, true);
        }
        const qint64 a1 = line.find(a0 + 1, width, colour, false);
        // Pass mode: a reference run ends before the colour changes here, so a0 moves on without
        // ending the current run.
        if (b2 < a1) {
            bits.consume(quint8(0b0001), 4);
            a0 = b2;
        } else if (std::abs(a1 - b1) <= 3) {
            writeVertical(bits, a1 - b1);
            a0 = a1;
        } else {
            const qint64 a2 = line.find(a1 + 1, width, colour, true);
            const bool whiteFirst = colour == white;
            bits.consume(quint8(0b001), 3);
            // The first run counts from column 0, not from -1.
            writeRun(bits, a0 < 0 ? a1 : a1 - a0, whiteFirst ? CCITTFaxCodes::whiteCodes() : CCITTFaxCodes::blackCodes());
            writeRun(bits, a2 - a1, whiteFirst ? CCITTFaxCodes::blackCodes() : CCITTFaxCodes::whiteCodes());
            a0 = a2;
        }
        // Must come before at(), which does not check its position.
        if (a0 >= width)
            return;
        colour = line.at(a0);
    }
}

} // namespace

QByteArray ccitt(QByteArrayView data, qint64 width, qint64 height, qint64 bitPerPixel, qint64 bytesPerRow, bool inverse)
{
    const bool wide = bitPerPixel == 8;
    const qint64 pixelsWide = std::max<qint64>(width, 0);
    const qint64 rowNeeds = wide ? pixelsWide : (pixelsWide + 7) / 8;
    // Dividing avoids the overflow that multiplying width by height could cause.
    if (height < 0 || bytesPerRow < rowNeeds || (height > 0 && pixelsWide > qbpdf::ccittMaximumPixels / height))
        return {};
    // The last row needs only its own pixels, not the whole stride.
    if (height > 0 && (data.size() < rowNeeds || (data.size() - rowNeeds) / std::max<qint64>(bytesPerRow, 1) < height - 1))
        return {};
    const quint8 white = inverse ? 0xFF : 0x00;
    BitData bits(qsizetype(pixelsWide * height / 8));
    const auto *bytes = reinterpret_cast<const uchar *>(data.data());
    if (width >= 0) {
        for (qint64 row = 0; row < height; ++row) {
            const PixelRow line(bytes + row * bytesPerRow, wide, white);
            const PixelRow reference(row == 0 ? nullptr : bytes + (row - 1) * bytesPerRow, wide, white);
            encodeRow(bits, line, reference, width, white);
        }
    }
    bits.consume(kEndOfFacsimileBlock, 24);
    bits.complete();
    return bits.data();
}
