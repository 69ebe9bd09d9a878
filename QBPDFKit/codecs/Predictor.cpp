#include "codecs/Predictor.h"

#include "support/Log.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {
// Rows wider than this are not image rows but damage; decoding them would only waste memory.
constexpr long long kMaxRowBits = 1LL << 34;

unsigned char paeth(unsigned char left, unsigned char up, unsigned char upLeft)
{
    const int estimate = int(left) + int(up) - int(upLeft);
    const int toLeft = std::abs(estimate - int(left));
    const int toUp = std::abs(estimate - int(up));
    const int toUpLeft = std::abs(estimate - int(upLeft));
    if (toLeft <= toUp && toLeft <= toUpLeft)
        return left;
    return toUp <= toUpLeft ? up : upLeft;
}

// Reverses one PNG row filter, from `source` into `row` (the same bytes, or bytes after them
// in the same buffer, read before they are written). `previous` is null for the first row (an
// all-zero row).
template<bool kHasPrevious>
void unfilterRow(int type, unsigned char *row, const unsigned char *source, const unsigned char *previous, qsizetype length,
                 qsizetype bpp)
{
    auto up = [&](qsizetype i) -> unsigned char {
        if constexpr (kHasPrevious)
            return previous[i];
        else
            return 0;
    };
    const qsizetype head = std::min(bpp, length);
    switch (type) {
    case 1:
        for (qsizetype i = 0; i < head; ++i)
            row[i] = source[i];
        for (qsizetype i = bpp; i < length; ++i)
            row[i] = source[i] + row[i - bpp];
        break;
    case 2:
        for (qsizetype i = 0; i < length; ++i)
            row[i] = source[i] + up(i);
        break;
    case 3:
        for (qsizetype i = 0; i < head; ++i)
            row[i] = source[i] + up(i) / 2;
        for (qsizetype i = bpp; i < length; ++i)
            row[i] = source[i] + (unsigned(row[i - bpp]) + up(i)) / 2;
        break;
    case 4:
        for (qsizetype i = 0; i < head; ++i)
            row[i] = source[i] + paeth(0, up(i), 0);
        for (qsizetype i = bpp; i < length; ++i)
            row[i] = source[i] + paeth(row[i - bpp], up(i), up(i - bpp));
        break;
    default:
        if (row != source)
            std::memmove(row, source, size_t(length));
        break;
    }
}

void unfilterRow(int type, unsigned char *row, const unsigned char *source, const unsigned char *previous, qsizetype length,
                 qsizetype bpp)
{
    if (previous)
        unfilterRow<true>(type, row, source, previous, length, bpp);
    else
        unfilterRow<false>(type, row, source, previous, length, bpp);
}

// Reads and writes components of `bits` bits (1, 2, 4, 8 or 16) packed big-endian in a row.
struct PackedRow
{
    unsigned char *bytes;
    long long bits;

    unsigned get(qsizetype index) const
    {
        if (bits == 16)
            return unsigned(bytes[2 * index]) << 8 | bytes[2 * index + 1];
        const qsizetype bit = index * bits;
        const int shift = int(8 - bits - bit % 8);
        return (bytes[bit / 8] >> shift) & ((1u << bits) - 1);
    }

    void set(qsizetype index, unsigned value)
    {
        if (bits == 16) {
            bytes[2 * index] = (unsigned char)(value >> 8);
            bytes[2 * index + 1] = (unsigned char)value;
            return;
        }
        const qsizetype bit = index * bits;
        const int shift = int(8 - bits - bit % 8);
        const unsigned mask = ((1u << bits) - 1) << shift;
        bytes[bit / 8] = (unsigned char)((bytes[bit / 8] & ~mask) | ((value << shift) & mask));
    }
};
}

bool qbpdf::Predictor::layout(const qbpdf::DecodeParameters &parameters, Layout &result)
{
    const long long colors = parameters.colors;
    const long long bits = parameters.bitsPerComponent;
    const long long columns = parameters.columns;
    if (colors < 1 || bits < 1 || columns < 1 || colors > kMaxRowBits || bits > 32
        || colors * bits > kMaxRowBits / columns)
        return false;
    result.rowLength = qsizetype((colors * bits * columns + 7) / 8);
    result.bytesPerPixel = qsizetype(std::max(1LL, (colors * bits + 7) / 8));
    return true;
}

void qbpdf::Predictor::undo(QByteArray &data, const qbpdf::DecodeParameters &parameters)
{
    const long long predictor = parameters.predictor;
    if (predictor <= 1)
        return;
    const bool png = predictor >= 10 && predictor <= 15;
    if (!png && predictor != 2) {
        qbpdf::logLine(QStringLiteral("Unsupported predictor function: %1").arg(predictor));
        return;
    }
    Layout rows;
    if (!layout(parameters, rows)) {
        qbpdf::logLine(QStringLiteral("Unsupported predictor parameters"));
        return;
    }
    if (png)
        undoPNG(data, rows);
    else
        undoTIFF(data, parameters, rows);
}

// Each input row is a filter-type byte and rowLength bytes; decoded rows are written over the
// input from the front, which never overtakes the bytes still to be read. A last row cut
// short is completed with zero bytes before it is decoded.
void qbpdf::Predictor::undoPNG(QByteArray &data, const Layout &layout)
{
    const qsizetype size = data.size();
    const qsizetype rows = size / (layout.rowLength + 1) + (size % (layout.rowLength + 1) > 1 ? 1 : 0);
    if (rows * layout.rowLength > size)
        data.resize(rows * layout.rowLength);
    unsigned char *const bytes = reinterpret_cast<unsigned char *>(data.data());
    qsizetype read = 0;
    qsizetype written = 0;
    const unsigned char *previous = nullptr;
    while (read < size - 1) {
        const int type = bytes[read++];
        const qsizetype present = std::min(layout.rowLength, size - read);
        unsigned char *row = bytes + written;
        if (type > 4)
            qbpdf::logLine(QStringLiteral("Unsupported PNG filter type: %1").arg(type));
        if (present == layout.rowLength) {
            // A whole row is decoded straight from where it was read: no copy of it first.
            unfilterRow(type, row, bytes + read, previous, layout.rowLength, layout.bytesPerPixel);
        } else {
            std::memmove(row, bytes + read, size_t(present));
            std::memset(row + present, 0, size_t(layout.rowLength - present));
            unfilterRow(type, row, row, previous, layout.rowLength, layout.bytesPerPixel);
        }
        previous = row;
        read += present;
        written += layout.rowLength;
    }
    data.truncate(written);
}

// Horizontal differencing: every component is stored as the difference to the same
// component of the pixel on its left.
void qbpdf::Predictor::undoTIFF(QByteArray &data, const qbpdf::DecodeParameters &parameters, const Layout &layout)
{
    const long long bits = parameters.bitsPerComponent;
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16) {
        qbpdf::logLine(QStringLiteral("Unsupported predictor parameters"));
        return;
    }
    const qsizetype colors = qsizetype(parameters.colors);
    const unsigned modulus = bits == 16 ? 0xffffu : (1u << bits) - 1;
    unsigned char *const bytes = reinterpret_cast<unsigned char *>(data.data());
    for (qsizetype start = 0; start < data.size(); start += layout.rowLength) {
        const qsizetype length = std::min(layout.rowLength, data.size() - start);
        PackedRow row{bytes + start, bits};
        const qsizetype components = std::min(qsizetype(colors * parameters.columns), qsizetype(length * 8 / bits));
        for (qsizetype i = colors; i < components; ++i)
            row.set(i, (row.get(i) + row.get(i - colors)) & modulus);
    }
}
