/*
 * Finds the end of a dictionary or array by recursive descent, without building objects. The
 * parsing methods share one cursor: each starts on the first character of its token and, on
 * success, leaves the cursor just behind it. A false from any of them ends the whole scan, and the
 * cursor then means nothing. entriesAt() and referencesAt() run the same scan but lend it the
 * caller's storage for its duration, so one instance can do only one scan at a time.
 */
#include "objects/PlainContainerScan.h"

#include <QBPDFKit/syntax/QBPDFUtilities.h>

#include <QtEndian>

#include <algorithm>
#include <bit>
#include <limits>

namespace {
constexpr QByteArrayView kOpenDictionary("<<");
constexpr QByteArrayView kCloseDictionary(">>");
// The reader resolves lengths while it reads: those keys keep the dictionary eager.
constexpr QByteArrayView kLengthKey("Length");

// Marks, in each byte's high nibble, the bytes of eight that are no decimal digit: a digit is
// 0x30-0x39, whose high nibble stays 3 when 6 is added. A carry out of a byte comes only from a
// byte of 0xFA or more, which is marked itself, so the lowest mark is always right.
constexpr quint64 nonDigitMarks(quint64 bytes)
{
    constexpr quint64 highNibbles = 0xF0F0F0F0F0F0F0F0ull;
    constexpr quint64 threes = 0x3030303030303030ull;
    constexpr quint64 sixes = 0x0606060606060606ull;
    // The first half marks bytes outside 0x30-0x3F, the second catches 0x3A-0x3F: ':' is 0x3A,
    // plus 6 is 0x40, whose nibble is no longer 3, while '9' becomes 0x3F and stays unmarked.
    return ((bytes & highNibbles) ^ threes) | (((bytes + sixes) & highNibbles) ^ threes);
}

inline const char *digitsEnd(const char *p, const char *end)
{
    // Numbers in page dictionaries run long ("595.276000000000"): eight bytes at a time.
    while (end - p >= 8) {
        // Read as little-endian, the first character is the lowest byte, so the trailing zeros
        // lead to the first non-digit. In "595.2760" the point (0x2E) sets bit 28, and 28 / 8 = 3
        // is its offset.
        const quint64 marks = nonDigitMarks(qFromLittleEndian<quint64>(p));
        if (marks != 0)
            return p + std::countr_zero(marks) / 8;
        p += 8;
    }
    // Fewer than eight bytes are left here, and another eight-byte load would read past the end.
    while (p < end && qbpdf::isDigit(*p))
        ++p;
    return p;
}

inline const char *whitespaceEnd(const char *p, const char *end)
{
    while (p < end && QBPDFIsWhitespace(*p))
        ++p;
    return p;
}

inline bool endsToken(const char *p, const char *end)
{
    // The end of the data does not end a token, since the token might go on behind it. A '%' is
    // refused because comments are not plain text.
    return p < end && QBPDFIsWhitespaceOrDelimiter(*p) && *p != '%';
}

// Whether `text` stands at `p`: the first byte decides most cases without a call.
inline bool startsWith(const char *p, const char *end, QByteArrayView text)
{
    return end - p >= text.size() && *p == text.front() && std::equal(text.begin() + 1, text.end(), p + 1);
}
}

qbpdf::PlainContainerScan::PlainContainerScan(QByteArrayView data, int maxDepth)
    : m_begin(data.data()), m_end(data.data() + data.size()), m_maxDepth(maxDepth)
{
}

std::optional<qsizetype> qbpdf::PlainContainerScan::lengthAt(qsizetype start)
{
    m_cursor = m_begin + start;
    if (!container(1))
        return std::nullopt;
    return m_cursor - (m_begin + start);
}

std::optional<qsizetype> qbpdf::PlainContainerScan::entriesAt(qsizetype start, std::span<const QByteArrayView> keys,
                                                              std::span<std::optional<QByteArrayView>> values)
{
    // `start` must lie within the data, and `values` needs at least as many elements as `keys`,
    // because noteKey() uses one index for both.
    m_cursor = m_begin + start;
    m_wantedKeys = keys;
    m_wantedValues = values;
    std::fill(values.begin(), values.end(), std::nullopt);
    m_escapedKey = false;
    const bool plain = startsWith(m_cursor, m_end, kOpenDictionary) && container(1);
    // Both spans point into the caller's storage; left set, a later lengthAt() would write there.
    m_wantedKeys = {};
    m_wantedValues = {};
    // Values met before the failure stay in `values`, so they count only when a length is
    // returned.
    if (!plain)
        return std::nullopt;
    return m_cursor - (m_begin + start);
}

std::optional<qsizetype> qbpdf::PlainContainerScan::referencesAt(qsizetype start, std::vector<std::pair<quint32, quint32>> &references)
{
    const size_t before = references.size();
    m_references = &references;
    const std::optional<qsizetype> length = lengthAt(start);
    m_references = nullptr;
    // Drops what this scan added before it failed and keeps the caller's earlier entries.
    if (!length)
        references.resize(before);
    return length;
}

bool qbpdf::PlainContainerScan::noteReference(QByteArrayView number, QByteArrayView generation)
{
    bool numberFits = false;
    bool generationFits = false;
    const qulonglong object = number.toULongLong(&numberFits);
    const qulonglong version = generation.toULongLong(&generationFits);
    // toULongLong() reports digits too long for 64 bits; the limits then keep the casts below from
    // cutting a number short. Generation 65535 is accepted, 65536 fails the scan.
    if (!numberFits || !generationFits || object == 0 || object > std::numeric_limits<quint32>::max() || version > 65535)
        return false;
    m_references->emplace_back(quint32(object), quint32(version));
    return true;
}

bool qbpdf::PlainContainerScan::container(int depth)
{
    // The outermost container has depth 1, so a limit of 1 allows no nesting. The limit also
    // bounds the recursion.
    if (depth > m_maxDepth)
        return false;
    if (startsWith(m_cursor, m_end, kOpenDictionary))
        return dictionary(depth);
    if (m_cursor < m_end && *m_cursor == '[')
        return array(depth);
    return false;
}

bool qbpdf::PlainContainerScan::dictionary(int depth)
{
    m_cursor += 2;
    for (;;) {
        m_cursor = whitespaceEnd(m_cursor, m_end);
        if (m_cursor == m_end)
            return false;
        if (*m_cursor != '/') {
            if (!startsWith(m_cursor, m_end, kCloseDictionary))
                return false;
            m_cursor += 2;
            return true;
        }
        // Keys are compared without their slash.
        const char *keyStart = m_cursor + 1;
        if (!name())
            return false;
        const QByteArrayView key(keyStart, m_cursor);
        // A prefix test, so "Length1" stops the scan as well. Bounding it by the cursor keeps it
        // inside this key.
        if (startsWith(keyStart, m_cursor, kLengthKey))
            return false;
        m_cursor = whitespaceEnd(m_cursor, m_end);
        const char *valueStart = m_cursor;
        // A key directly followed by ">>" fails here, as '>' begins no value.
        if (!value(depth))
            return false;
        // Nested dictionaries run at depth 2 or more, so their keys never answer for the outer
        // one. For "/Parent 3 0 R" the value's text is "3 0 R", without the space before it.
        if (depth == 1 && !m_wantedKeys.empty())
            noteKey(key, QByteArrayView(valueStart, m_cursor));
    }
}

void qbpdf::PlainContainerScan::noteKey(QByteArrayView key, QByteArrayView value)
{
    m_escapedKey = m_escapedKey || key.contains('#');
    for (size_t k = 0; k < m_wantedKeys.size(); ++k) {
        // A later match overwrites: "/A 1 /A 2" leaves "2". The loop goes on after a match, so a
        // key asked for twice is answered twice.
        if (key == m_wantedKeys[k])
            m_wantedValues[k] = value;
    }
}

bool qbpdf::PlainContainerScan::array(int depth)
{
    ++m_cursor;
    for (;;) {
        m_cursor = whitespaceEnd(m_cursor, m_end);
        if (m_cursor < m_end && *m_cursor == ']') {
            ++m_cursor;
            return true;
        }
        // At the end of the data value() fails, which ends the loop for an array that is never
        // closed.
        if (!value(depth))
            return false;
    }
}

bool qbpdf::PlainContainerScan::value(int depth)
{
    if (m_cursor == m_end)
        return false;
    const char c = *m_cursor;
    if (c == '/')
        return name();
    // A single '<' begins a hexadecimal string; container() finds no "<<" there and fails the
    // scan.
    if (c == '<' || c == '[')
        return container(depth + 1);
    if (QBPDFIsNumChar(c))
        return numberOrReference();
    return keyword();
}

bool qbpdf::PlainContainerScan::name()
{
    const char *p = m_cursor + 1;
    while (p < m_end && !QBPDFIsWhitespaceOrDelimiter(*p))
        ++p;
    m_cursor = p;
    // A name that touches the end of the data may be cut off, so it is not accepted.
    return p < m_end;
}

bool qbpdf::PlainContainerScan::numberOrReference()
{
    const Number first = numberAt(m_cursor);
    if (!first.end || !endsToken(first.end, m_end))
        return false;
    // Only a run of digits can begin "N G R": a sign or a point makes a number, and an R after
    // it then fails the scan as any other keyword does.
    if (!first.digitsOnly) {
        m_cursor = first.end;
        return true;
    }
    // "N G R" only with two runs of digits; any other shape before an R is left to the reader.
    const char *secondStart = whitespaceEnd(first.end, m_end);
    // Only a look ahead: the cursor stays on the first number until an R settles what the two
    // numbers are.
    const Number second = numberAt(secondStart);
    if (second.end && endsToken(second.end, m_end)) {
        const char *r = whitespaceEnd(second.end, m_end);
        if (r < m_end && *r == 'R') {
            // "3 0 RG" is refused because the R does not end its token, and "3 0.5 R" because the
            // second number has a point.
            if (!second.digitsOnly || secondStart == first.end || !endsToken(r + 1, m_end))
                return false;
            if (m_references && !noteReference(QByteArrayView(m_cursor, first.end), QByteArrayView(secondStart, second.end)))
                return false;
            m_cursor = r + 1;
            return true;
        }
    }
    // Takes the first number alone. In "[0 0 612 792]" the second 0 is looked at here and then
    // read again as a value of its own.
    m_cursor = first.end;
    return true;
}

bool qbpdf::PlainContainerScan::keyword()
{
    for (const QByteArrayView word : {QByteArrayView("true"), QByteArrayView("false"), QByteArrayView("null")}) {
        // The token must end behind the word, so "nullx" is no keyword.
        if (startsWith(m_cursor, m_end, word) && endsToken(m_cursor + word.size(), m_end)) {
            m_cursor += word.size();
            return true;
        }
    }
    return false;
}

qbpdf::PlainContainerScan::Number qbpdf::PlainContainerScan::numberAt(const char *p) const
{
    // [+-] digits [. digits], or [+-] . digits
    const bool hasSign = p < m_end && (*p == '+' || *p == '-');
    p += hasSign;
    const char *wholeEnd = digitsEnd(p, m_end);
    const bool whole = wholeEnd != p;
    p = wholeEnd;
    bool point = false;
    bool fraction = false;
    if (p < m_end && *p == '.') {
        point = true;
        const char *fractionEnd = digitsEnd(p + 1, m_end);
        fraction = fractionEnd != p + 1;
        p = fractionEnd;
    }
    // One side of the point is enough: "5." and ".5" pass, while "." or a sign alone has no digits
    // and gives no end.
    if ((!whole && !fraction) || (p < m_end && QBPDFIsNumChar(*p)))
        return {};
    return {p, !hasSign && !point};
}
