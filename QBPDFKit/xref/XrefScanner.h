#pragma once

#include <QByteArrayView>
#include <QList>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace qbpdf {
// Byte-level reading of a file's cross-reference structures: the keywords that locate a
// section, classic table subsections and entries, cross-reference stream fields, and the
// walk of a damaged file for "N G obj" headers. Offsets are positions in `data`; nothing
// here reads outside it. Stateless and thread-safe.
class XrefScanner
{
public:
    // One classic table entry: 10-digit offset, 5-digit generation, flag byte n or f.
    struct ClassicEntry
    {
        quint64 offset = 0;
        quint32 generation = 0;
        char flag = 0;
        // Bytes from this entry's start to the next one's.
        qsizetype length = 0;
    };

    // One subsection of a classic table: its first object number, count, first entry.
    struct Subsection
    {
        quint32 first = 0;
        quint32 count = 0;
        qsizetype entryOffset = 0;
    };

    struct ClassicTable
    {
        QList<Subsection> subsections;
        // Where the "trailer" keyword is expected.
        qsizetype trailerOffset = 0;
    };

    struct ObjectHeader
    {
        quint32 number = 0;
        quint32 generation = 0;
        // Position of the object number and of the "obj" keyword.
        qsizetype offset = 0;
        qsizetype keywordOffset = 0;
    };

    // The last "startxref" (first byte lower-case s, the rest in any case), searched from
    // 9 bytes before the end backwards; -1 when absent or at the very start.
    static qsizetype findStartxref(QByteArrayView data);
    // The decimal offset after the keyword at `keywordOffset`, past whitespace.
    static std::optional<quint64> startxrefValue(QByteArrayView data, qsizetype keywordOffset);

    // "N G obj" at `position` (after whitespace): N non-zero, G below 65536.
    static std::optional<ObjectHeader> objectHeaderAt(QByteArrayView data, qsizetype position);
    // Whether "xref" (not part of "startxref") stands at `position`.
    static bool xrefKeywordAt(QByteArrayView data, qsizetype position);
    // The nearest "xref" keyword at or before `from`, or at or after it; -1 when none.
    static qsizetype findXrefBackward(QByteArrayView data, qsizetype from);
    static qsizetype findXrefForward(QByteArrayView data, qsizetype from);
    // The last "trailer" keyword of the data; -1 when none.
    static qsizetype findLastTrailer(QByteArrayView data);

    // Reads the subsections of the classic table whose "xref" keyword is at `xrefOffset`,
    // stepping over entries by their fixed length. Entries running past the end raise
    // FolvexParseFailure("Failed to parse trailer -- walked off end").
    static ClassicTable readClassicTable(QByteArrayView data, qsizetype xrefOffset);
    // readClassicTable() for bytes that may end inside the table, as a window of a file read on
    // demand does: entries running past the end give none, not an exception (a throw reads the
    // unwinding tables, which opening a file otherwise leaves unread).
    static std::optional<ClassicTable> classicTableWithin(QByteArrayView data, qsizetype xrefOffset);
    // One entry at `position`; a leading "-" makes the offset 0.
    static ClassicEntry readClassicEntry(QByteArrayView data, qsizetype position);
    // The bytes from the entry at `position` to the next one (its length in readClassicEntry),
    // without reading its fields.
    static qsizetype classicEntryLength(QByteArrayView data, qsizetype position);

    // A big-endian unsigned field of `width` bytes (0 to 8) at `position`.
    static quint64 readBigBytes(QByteArrayView data, qsizetype position, int width);
    // The same from bytes known to hold all `width` of them: the usual widths without a loop,
    // since each entry of a cross-reference stream reads three fields.
    static quint64 bigEndianField(const uchar *bytes, int width)
    {
        switch (width) {
        case 0:
            return 0;
        case 1:
            return bytes[0];
        case 2:
            return quint64(bytes[0]) << 8 | bytes[1];
        case 4:
            return quint64(bytes[0]) << 24 | quint64(bytes[1]) << 16 | quint64(bytes[2]) << 8 | bytes[3];
        default:
            quint64 value = 0;
            for (int i = 0; i < width; ++i)
                value = value << 8 | bytes[i];
            return value;
        }
    }
    // Whether `value` can be an object number (32 bits, not negative).
    static bool fitsObjectNumber(qint64 value) { return value >= 0 && value <= qint64(0xFFFFFFFFu); }

    // Where the body of the object whose header starts at `offset` begins: past the first
    // "o" at or after `offset` within `window` bytes (-1: to the end), the rest of "obj"
    // and whitespace. Nothing when no "o" is found.
    static std::optional<qsizetype> bodyOffset(QByteArrayView data, qsizetype offset, qsizetype window = -1);

    // Calls `found` for every "N G obj" header in file order, with the body offset.
    static void walkObjects(QByteArrayView data, const std::function<void(const ObjectHeader &, qsizetype)> &found);

    // One object named in an object stream's header: its number and where its body starts,
    // counted from the stream's First.
    struct StreamMember
    {
        quint64 number = 0;
        quint64 offset = 0;
    };
    // The first `count` "number offset" pairs of an object stream's decoded data; stops at
    // the first pair that cannot be read.
    static QList<StreamMember> objectStreamMembers(QByteArrayView decoded, qint64 count);

    // Reads a run of decimal digits; nothing when there is none.
    static std::optional<quint64> readDecimal(QByteArrayView data, qsizetype &position);
};
} // namespace qbpdf
