/*
 * Reads cross-reference structures straight from the bytes of a file, with no state between calls.
 * One route goes from the end: findStartxref gives a keyword position, startxrefValue the number
 * behind it, and classicTableWithin steps through a table from its "xref" keyword to where the
 * trailer should stand. The other route, walkObjects, needs no table: it looks for "obj" keywords,
 * reads backwards to the two numbers, then has objectHeaderAt confirm them forwards. Numbers go
 * through readDecimal, which moves the caller's position only when it succeeds, so failure shows
 * as an empty optional and an unmoved position.
 */
#include "xref/XrefScanner.h"

#include <QBPDFKit/syntax/QBPDFUtilities.h>
#include <QBPDFKit/support/QBPDFException.h>

#include <QtCore/qbytearrayalgorithms.h>

#include <algorithm>
#include <limits>

namespace {
constexpr QByteArrayView kXref = "xref";
constexpr QByteArrayView kStart = "start";
constexpr QByteArrayView kObj = "obj";
constexpr QByteArrayView kEnd = "end";
// An entry is 20 bytes by the standard; producers write 18-byte entries with one to three
// line-end bytes, so the next entry starts at the first digit among these positions.
constexpr qsizetype kEntryCore = 18;
constexpr qsizetype kMaxEntryLength = 21;

bool endsToken(QByteArrayView data, qsizetype position)
{
    return position >= data.size() || QBPDFIsWhitespaceOrDelimiter(data[position]);
}

[[noreturn]] void walkedOffEnd()
{
    throw qbpdf::FolvexParseFailure(QStringLiteral("Failed to parse trailer -- walked off end"));
}

// Reads digits backwards from `end` (exclusive): the start of the run, or -1 without digits.
qsizetype digitsBefore(QByteArrayView data, qsizetype end)
{
    qsizetype start = end;
    while (start > 0 && qbpdf::isDigit(data[start - 1]))
        --start;
    return start == end ? -1 : start;
}
}

std::optional<quint64> qbpdf::XrefScanner::readDecimal(QByteArrayView data, qsizetype &position)
{
    // The range is checked first because sliced() requires a position inside the data.
    if (position < 0 || position >= data.size())
        return std::nullopt;
    qsizetype consumed = 0;
    const quint64 value = qbpdf::readUnsignedDecimal(data.sliced(position), &consumed);
    if (consumed == 0)
        return std::nullopt;
    position += consumed;
    return value;
}

qsizetype qbpdf::XrefScanner::findStartxref(QByteArrayView data)
{
    constexpr QByteArrayView kRest = "tartxref";
    // "startxref" has 9 bytes, so size - 9 is the last place it fits: in 100 bytes the search
    // starts at 91 and compares bytes 92 to 99 with the rest. Data shorter than that starts
    // negative and skips the loop.
    for (qsizetype position = data.size() - 9; position > 0; --position) {
        if (data[position] == 's' && qstrnicmp(data.data() + position + 1, kRest.data(), kRest.size()) == 0)
            return position;
    }
    return -1;
}

std::optional<quint64> qbpdf::XrefScanner::startxrefValue(QByteArrayView data, qsizetype keywordOffset)
{
    qsizetype position = qbpdf::skipWhitespace(data, keywordOffset + 9);
    return readDecimal(data, position);
}

std::optional<qbpdf::XrefScanner::ObjectHeader> qbpdf::XrefScanner::objectHeaderAt(QByteArrayView data, qsizetype position)
{
    position = qbpdf::skipWhitespace(data, position);
    const qsizetype start = position;
    const auto number = readDecimal(data, position);
    const qsizetype afterNumber = position;
    position = qbpdf::skipWhitespace(data, position);
    // Whitespace must separate the two numbers, which an unmoved position disproves. In "12 0 obj"
    // at 0 the number ends at 2, the generation starts at 3 and the keyword is found at 5. The
    // upper limits here and below keep the casts to 32 bits exact.
    if (!number || *number == 0 || *number > std::numeric_limits<quint32>::max() || position == afterNumber)
        return std::nullopt;
    const auto generation = readDecimal(data, position);
    position = qbpdf::skipWhitespace(data, position);
    if (!generation || *generation >= 65536 || !qbpdf::hasKeywordAt(data, position, kObj))
        return std::nullopt;
    return ObjectHeader{quint32(*number), quint32(*generation), start, position};
}

bool qbpdf::XrefScanner::xrefKeywordAt(QByteArrayView data, qsizetype position)
{
    // In a "startxref" at 10 the "xref" is at 15 and bytes 10 to 14 spell "start", so it is
    // refused. The size test comes first to keep the slice from starting before the data.
    return qbpdf::hasKeywordAt(data, position, kXref)
           && !(position >= kStart.size() && data.sliced(position - kStart.size(), kStart.size()) == kStart);
}

qsizetype qbpdf::XrefScanner::findXrefBackward(QByteArrayView data, qsizetype from)
{
    for (qsizetype position = std::min(from, data.size() - kXref.size()); position >= 0; --position) {
        if (xrefKeywordAt(data, position))
            return position;
    }
    return -1;
}

qsizetype qbpdf::XrefScanner::findXrefForward(QByteArrayView data, qsizetype from)
{
    // A negative start would make indexOf count from the end of the data, hence the clamp to 0.
    for (qsizetype position = data.indexOf(kXref, std::max<qsizetype>(from, 0)); position >= 0;
         position = data.indexOf(kXref, position + 1)) {
        if (xrefKeywordAt(data, position))
            return position;
    }
    return -1;
}

qsizetype qbpdf::XrefScanner::findLastTrailer(QByteArrayView data)
{
    return data.lastIndexOf(QByteArrayView("trailer"));
}

qbpdf::XrefScanner::ClassicEntry qbpdf::XrefScanner::readClassicEntry(QByteArrayView data, qsizetype position)
{
    // `position` must not lie beyond the end of the data. Fields are found by skipping whitespace,
    // not by fixed columns: "0000000017 00000 n" moves the cursor to 10, 11, 16 and 17, giving
    // offset 17, generation 0 and flag n.
    const QByteArrayView entry = data.sliced(position, std::min(kMaxEntryLength, data.size() - position));
    ClassicEntry result;
    qsizetype cursor = 0;
    // The signed field is stepped over up to the next whitespace, so that generation and flag are
    // still read from their own places.
    if (!entry.isEmpty() && entry[0] == '-') {
        while (cursor < entry.size() && !QBPDFIsWhitespace(entry[cursor]))
            ++cursor;
    } else {
        result.offset = readDecimal(entry, cursor).value_or(0);
    }
    cursor = qbpdf::skipWhitespace(entry, cursor);
    result.generation = quint32(std::min<quint64>(readDecimal(entry, cursor).value_or(0), std::numeric_limits<quint32>::max()));
    cursor = qbpdf::skipWhitespace(entry, cursor);
    if (cursor < entry.size())
        result.flag = entry[cursor];
    result.length = classicEntryLength(data, position);
    return result;
}

qsizetype qbpdf::XrefScanner::classicEntryLength(QByteArrayView data, qsizetype position)
{
    const qsizetype length = std::min(kMaxEntryLength, data.size() - position);
    // Spaces and line ends lie below '/', digits and letters above it, so the "t" of "trailer"
    // ends the last entry just as a digit ends the others. With two line-end bytes the next entry
    // is met at 20, with one at 19; if nothing is met the length is 21, or whatever data remains.
    for (qsizetype next = kEntryCore; next < length; ++next) {
        if (uchar(data[position + next]) > '/')
            return next;
    }
    return length;
}

qbpdf::XrefScanner::ClassicTable qbpdf::XrefScanner::readClassicTable(QByteArrayView data, qsizetype xrefOffset)
{
    std::optional<ClassicTable> table = classicTableWithin(data, xrefOffset);
    if (!table)
        walkedOffEnd();
    return std::move(*table);
}

std::optional<qbpdf::XrefScanner::ClassicTable> qbpdf::XrefScanner::classicTableWithin(QByteArrayView data, qsizetype xrefOffset)
{
    ClassicTable table;
    qsizetype position = qbpdf::skipWhitespace(data, xrefOffset + kXref.size());
    while (!qbpdf::hasKeywordAt(data, position, "trailer")) {
        const auto first = readDecimal(data, position);
        position = qbpdf::skipWhitespace(data, position);
        const auto count = readDecimal(data, position);
        position = qbpdf::skipWhitespace(data, position);
        // Stopping here is not an error: the subsections read so far are kept, and trailerOffset
        // is where reading stopped, which need not be a "trailer" keyword. An empty "0 0"
        // subsection right before the trailer also ends here, unlisted.
        if (!first || !count || position >= data.size() || !QBPDFIsNumChar(data[position]))
            break;
        // Clamped before the cast, since a value such as 4294967296 would otherwise wrap to 0.
        Subsection subsection{quint32(std::min<quint64>(*first, std::numeric_limits<quint32>::max())),
                              quint32(std::min<quint64>(*count, std::numeric_limits<quint32>::max())), position};
        // A frequent producer error: "1 N" over a table that starts with the free head entry.
        const ClassicEntry head = readClassicEntry(data, position);
        // With "1 5" over "0000000000 65535 f" the five entries are numbered 0 to 4 instead of 1
        // to 5; the count stays as written.
        if (subsection.first == 1 && head.offset == 0 && head.generation == 65535 && head.flag == 'f')
            subsection.first = 0;
        table.subsections.append(subsection);
        // A huge count cannot run long, because each step moves at least one byte and the end of
        // the data stops it. Even a last entry that just touches the end gives nothing, as no
        // trailer could follow.
        for (quint32 i = 0; i < subsection.count; ++i) {
            position += classicEntryLength(data, position);
            if (position >= data.size())
                return std::nullopt;
        }
        position = qbpdf::skipWhitespace(data, position);
    }
    table.trailerOffset = position;
    return table;
}

quint64 qbpdf::XrefScanner::readBigBytes(QByteArrayView data, qsizetype position, int width)
{
    if (position >= 0 && width >= 0 && position + width <= data.size())
        return bigEndianField(reinterpret_cast<const uchar *>(data.data()) + position, width);
    // A field cut off by the end of the data is built from the bytes that remain: width 4 with
    // only 01 02 left gives 258.
    quint64 value = 0;
    for (int i = 0; i < width && position + i < data.size(); ++i)
        value = value << 8 | uchar(data[position + i]);
    return value;
}

std::optional<qsizetype> qbpdf::XrefScanner::bodyOffset(QByteArrayView data, qsizetype offset, qsizetype window)
{
    if (offset < 0 || offset >= data.size())
        return std::nullopt;
    const qsizetype end = window < 0 ? data.size() : std::min(data.size(), offset + window);
    // Digits and whitespace hold no "o", so the first one is taken as the start of "obj" without
    // checking the rest; `offset` must therefore be that of a header. For "12 0 obj <<" at 0 it is
    // found at 5 and the body at 9.
    const qsizetype o = data.first(end).indexOf('o', offset);
    if (o < 0)
        return std::nullopt;
    return qbpdf::skipWhitespace(data, std::min(o + kObj.size(), data.size()));
}

void qbpdf::XrefScanner::walkObjects(QByteArrayView data, const std::function<void(const ObjectHeader &, qsizetype)> &found)
{
    for (qsizetype keyword = data.indexOf(kObj); keyword >= 0; keyword = data.indexOf(kObj, keyword + kObj.size())) {
        // Refuses the tail of "endobj" and longer words such as "object".
        if (qbpdf::hasKeywordAt(data, keyword - kEnd.size(), kEnd) || !endsToken(data, keyword + kObj.size()))
            continue;
        qsizetype cursor = keyword;
        while (cursor > 0 && QBPDFIsWhitespace(data[cursor - 1]))
            --cursor;
        const qsizetype generationStart = digitsBefore(data, cursor);
        // A generation at the very start of the data has no room for a number before it.
        if (generationStart <= 0 || !QBPDFIsWhitespace(data[generationStart - 1]))
            continue;
        cursor = generationStart;
        while (cursor > 0 && QBPDFIsWhitespace(data[cursor - 1]))
            --cursor;
        const qsizetype numberStart = digitsBefore(data, cursor);
        // The number must be a token of its own: "x12 0 obj" is refused, ">12 0 obj" is not.
        if (numberStart < 0 || (numberStart > 0 && !endsToken(data, numberStart - 1)))
            continue;
        // The backward steps only locate the digits; this forward read applies the limits on both
        // numbers, and must arrive at the same keyword.
        const auto header = objectHeaderAt(data, numberStart);
        if (!header || header->keywordOffset != keyword)
            continue;
        found(*header, qbpdf::skipWhitespace(data, keyword + kObj.size()));
    }
}

QList<qbpdf::XrefScanner::StreamMember> qbpdf::XrefScanner::objectStreamMembers(QByteArrayView decoded, qint64 count)
{
    QList<StreamMember> members;
    // Room once, as many as the count says and the data can hold (a pair takes four bytes).
    members.reserve(qsizetype(std::clamp<qint64>(count, 0, decoded.size() / 4 + 1)));
    qsizetype position = 0;
    for (qint64 i = 0; i < count; ++i) {
        position = qbpdf::skipWhitespace(decoded, position);
        const auto number = readDecimal(decoded, position);
        position = qbpdf::skipWhitespace(decoded, position);
        const auto offset = readDecimal(decoded, position);
        // Also ends the loop when `count` promises too much: 3 pairs asked of "5 0 6 12" give two
        // members.
        if (!number || !offset)
            break;
        members.append({*number, *offset});
    }
    return members;
}
