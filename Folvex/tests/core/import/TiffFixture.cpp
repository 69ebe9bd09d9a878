/*
 * Builds a little-endian TIFF in memory by appending, page after page, the resolution, the pixels
 * and then the directory that describes them. Directories form a linked list: each page fills in
 * the pointer left open by the header or by the page before, then leaves its own pointer at zero.
 * Offsets are simply the size of the output at the moment of writing, so data must be appended
 * before the entry that refers to it.
 */
#include "TiffFixture.h"

#include <QtEndian>

namespace {

enum : quint16 { typeShort = 3, typeLong = 4, typeRational = 5 };

// Copies the value in host byte order, which the static_assert in multiPageTiff makes
// little-endian.
void append16(QByteArray &out, quint16 value) { out.append(reinterpret_cast<const char *>(&value), 2); }
void append32(QByteArray &out, quint32 value) { out.append(reinterpret_cast<const char *>(&value), 4); }

// Writes one 12-byte directory entry with a count of 1. For a rational the value is the offset of
// its eight bytes, as they don't fit into the four of the entry.
void appendEntry(QByteArray &out, quint16 tag, quint16 type, quint32 value)
{
    append16(out, tag);
    append16(out, type);
    append32(out, 1);
    // A short sits in the first two bytes of the value field, and two zero bytes fill the rest.
    if (type == typeShort) {
        append16(out, quint16(value));
        append16(out, 0);
    } else {
        append32(out, value);
    }
}

} // namespace

QByteArray multiPageTiff(const QList<TiffPage> &pages)
{
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the fixture writes an \"II\" file in host order");
    // The explicit length keeps the NUL that belongs to the signature.
    QByteArray out("II*\0", 4);
    qsizetype nextDirectoryPointer = out.size();
    append32(out, 0);
    for (const TiffPage &page : pages) {
        // Resolution rational and pixels first, then the directory that points at them.
        const quint32 resolutionOffset = quint32(out.size());
        append32(out, quint32(page.pixelsPerInch));
        append32(out, 1);
        const quint32 pixelOffset = quint32(out.size());
        const qsizetype pixelCount = qsizetype(page.pixels.width()) * page.pixels.height();
        for (qsizetype pixel = 0; pixel < pixelCount; ++pixel)
            out.append(char(pixel % 251));
        // Directories must begin on an even offset: on a first page of 3 x 1 pixels the data ends
        // at 19, so one byte of padding puts the directory at 20.
        if (out.size() % 2)
            out.append('\0');
        // The header, or the previous directory, points here.
        qToLittleEndian(quint32(out.size()), out.data() + nextDirectoryPointer);
        // Must equal the number of appendEntry calls below, whose tags have to stay in ascending
        // order.
        constexpr quint16 entryCount = 12;
        append16(out, entryCount);
        appendEntry(out, 256, typeLong, quint32(page.pixels.width()));
        appendEntry(out, 257, typeLong, quint32(page.pixels.height()));
        appendEntry(out, 258, typeShort, 8);
        appendEntry(out, 259, typeShort, 1);
        appendEntry(out, 262, typeShort, 1);
        appendEntry(out, 273, typeLong, pixelOffset);
        appendEntry(out, 277, typeShort, 1);
        appendEntry(out, 278, typeLong, quint32(page.pixels.height()));
        appendEntry(out, 279, typeLong, quint32(pixelCount));
        appendEntry(out, 282, typeRational, resolutionOffset);
        appendEntry(out, 283, typeRational, resolutionOffset);
        appendEntry(out, 296, typeShort, 2); // per inch
        // Remembered as an offset, not a pointer, because later appends may reallocate the buffer.
        // The zero stays in place after the last page and ends the list.
        nextDirectoryPointer = out.size();
        append32(out, 0);
    }
    return out;
}
