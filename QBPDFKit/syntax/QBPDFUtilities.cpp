/*
 * Reads and writes the small pieces of PDF syntax: string escapes, comments, keywords, integers
 * and reals. The number readers report how many bytes they used, and integers that do not fit are
 * clamped to the nearest limit. Trimmed real output goes through appendTrimmedFloat(), whose text
 * the length-limited form then shortens. Integer output puts the digits backwards into a caller's
 * buffer and reverses them in place.
 */
#include <QBPDFKit/syntax/QBPDFUtilities.h>

#include <QUuid>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

// Expects `position` just after the backslash and moves it past the escape. No value means that
// the escape adds no byte to the string: a line continuation, or the end of the data.
std::optional<quint8> qbpdf::readLiteralEscape(QByteArrayView data, qsizetype &position)
{
    if (position >= data.size())
        return std::nullopt;
    const char c = data[position++];
    switch (c) {
    case 'n': return quint8('\n');
    case 'r': return quint8('\r');
    case 't': return quint8('\t');
    case 'b': return quint8('\b');
    case 'f': return quint8('\f');
    case '\r':
        // CR LF is one line end, so both bytes go; otherwise the LF would stay in the string.
        if (position < data.size() && data[position] == '\n')
            ++position;
        return std::nullopt;
    case '\n':
        return std::nullopt;
    default:
        break;
    }
    if (c >= '0' && c <= '7') {
        int value = c - '0';
        // Takes up to three octal digits and stops early at another character: "053" gives 43, and
        // "53" followed by a letter gives the same.
        for (int digits = 1; digits < 3 && position < data.size() && data[position] >= '0' && data[position] <= '7'; ++digits)
            value = value * 8 + (data[position++] - '0');
        // Three digits can reach 511, so the high bit is dropped: "400" is 256 and becomes 0.
        return quint8(value & 0xFF);
    }
    // Covers the escaped brackets and backslash; for an unknown escape only the backslash is lost.
    return quint8(c);
}

qsizetype qbpdf::skipWhitespaceAndComments(QByteArrayView data, qsizetype position)
{
    for (;;) {
        position = qbpdf::skipWhitespace(data, position);
        if (position >= data.size() || data[position] != '%')
            return position;
        // Stops on the line end and leaves it to the next round, which also finds a comment on the
        // following line.
        while (position < data.size() && data[position] != '\r' && data[position] != '\n')
            ++position;
    }
}

bool qbpdf::hasKeywordAt(QByteArrayView data, qsizetype position, QByteArrayView keyword)
{
    // The sizes are signed, so a keyword longer than the data gives a negative limit and fails
    // before sliced() runs. What follows the keyword is not looked at: "obj" also matches in
    // "objx".
    return position >= 0 && position <= data.size() - keyword.size() && data.sliced(position, keyword.size()) == keyword;
}

quint64 qbpdf::readUnsignedDecimal(QByteArrayView text, qsizetype *consumed)
{
    constexpr quint64 max = std::numeric_limits<quint64>::max();
    quint64 value = 0;
    qsizetype i = 0;
    for (; i < text.size() && qbpdf::isDigit(text[i]); ++i) {
        const quint64 digit = quint64(text[i] - '0');
        // The test comes before the multiplication, which could wrap. Once clamped, the value
        // stays at the maximum while the remaining digits are still consumed.
        value = value > (max - digit) / 10 ? max : value * 10 + digit;
    }
    if (consumed)
        *consumed = i;
    return value;
}

qint64 qbpdf::readSignedDecimal(QByteArrayView text, qsizetype *consumed)
{
    qsizetype sign = 0;
    const bool negative = !text.isEmpty() && text[0] == '-';
    if (!text.isEmpty() && (text[0] == '-' || text[0] == '+'))
        sign = 1;
    qsizetype digits = 0;
    const quint64 magnitude = qbpdf::readUnsignedDecimal(text.sliced(sign), &digits);
    // A sign without digits counts as nothing read.
    if (consumed)
        *consumed = digits ? sign + digits : 0;
    // A magnitude of 2^63 is already above the positive limit, and the minimum returned for it is
    // the exact result.
    if (negative)
        return magnitude > quint64(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::min() : -qint64(magnitude);
    return magnitude > quint64(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max() : qint64(magnitude);
}

namespace {

// Exponents, NaN and text the plain reader cannot take: std::from_chars, which knows no
// locale and no leading plus sign.
double convertWithLibrary(QByteArrayView text, qsizetype *end)
{
    qsizetype start = (!text.isEmpty() && text[0] == '+') ? 1 : 0;
    double value = 0.0;
    const char *first = text.data() + start;
    const char *last = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
    // from_chars leaves `value` untouched on a range error, so the result is built from the token:
    // "1e-400" gives 0 and "-1e400" gives minus infinity.
    if (ec == std::errc::result_out_of_range) {
        const QByteArrayView token(first, ptr - first);
        const qsizetype e = std::max(token.indexOf('e'), token.indexOf('E'));
        const bool tiny = e >= 0 && e + 1 < token.size() && token[e + 1] == '-';
        const double sign = (!token.isEmpty() && token[0] == '-') ? -1.0 : 1.0;
        value = tiny ? 0.0 * sign : sign * std::numeric_limits<double>::infinity();
    }
    // Measured from the start of `text`, so a skipped plus sign is included; 0 when no number was
    // found.
    if (end)
        *end = ptr == first ? 0 : ptr - text.data();
    return value;
}

}

// Reads plain decimals itself and hands only the rest to the library. Text that starts with
// neither a number nor a known word gives 0.0 with `end` at 0.
double QBPDFObjectStrToFloat(QByteArrayView text, qsizetype *end)
{
    qsizetype i = 0;
    double factor = 1.0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        factor = text[i] == '-' ? -1.0 : 1.0;
        ++i;
    }
    if (i < text.size() && (text[i] == 'I' || text[i] == 'N' || text[i] == 'i' || text[i] == 'n')) {
        const QByteArray word = text.sliced(i, std::min<qsizetype>(3, text.size() - i)).toByteArray().toLower();
        if (end)
            *end = i + word.size();
        if (word == "inf")
            return factor * std::numeric_limits<double>::infinity();
        if (word == "nan")
            return std::numeric_limits<double>::quiet_NaN();
        return 0.0;
    }
    double value = 0.0;
    for (; i < text.size() && qbpdf::isDigit(text[i]); ++i)
        value = value * 10.0 + (text[i] - '0');
    if (i < text.size() && text[i] == '.') {
        ++i;
        // The first weight is 0.1 at float precision, about 0.1000000015, so "0.5" reads as about
        // 0.5000000075.
        double weight = double(0.1f);
        for (; i < text.size() && qbpdf::isDigit(text[i]); ++i) {
            value += (text[i] - '0') * weight;
            weight *= 0.1;
        }
    }
    // The number ran into something else, such as an exponent. The library starts over from the
    // sign, so `factor` is not applied: "-1e5" gives -100000, and "12abc" gives 12 with `end` at
    // 2.
    if (i > 0 && i < text.size() && !QBPDFIsWhitespaceOrDelimiter(text[i]))
        return convertWithLibrary(text, end);
    if (end)
        *end = i;
    return factor * value;
}

// Always writes six decimals for a finite value: 1.5 becomes "1.500000".
QByteArray qbpdf::fixedFloatBytes(double value)
{
    // Finite doubles need at most 309 integer digits plus the sign, point and six decimals.
    char buffer[330];
    const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    return QByteArray(buffer, ec == std::errc() ? ptr - buffer : 0);
}

void qbpdf::appendTrimmedFloat(QByteArray &out, double value)
{
    // Without this a tiny negative value would be written as "-0.000000" and trimmed to "-0".
    if (value > -0.000001 && value < 0.000001)
        value = 0.0;
    // As fixedFloatBytes, written straight into `out`: content of many numbers is written whole
    // on every edit. Whole numbers, most of a content's, skip the slow fixed-point conversion.
    char buffer[330];
    // The bounds keep the cast to qint64 in range and turn away infinities and NaN, for which one
    // of the comparisons fails.
    if (value > -1e15 && value < 1e15 && value == std::trunc(value)) {
        const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, qint64(value));
        out.append(buffer, error == std::errc() ? end - buffer : 0);
        return;
    }
    const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    if (ec != std::errc())
        return;
    const char *end = ptr;
    if (std::isfinite(value) && std::find(static_cast<const char *>(buffer), end, '.') != end) {
        // Runs only when there is a point, so zeros of the integer part are not eaten. 0.25 goes
        // from "0.250000" to "0.25", and 2.0000001 from "2.000000" to "2", losing its point too.
        while (end[-1] == '0')
            --end;
        if (end[-1] == '.')
            --end;
    }
    out.append(buffer, end - buffer);
}

QByteArray qbpdf::trimmedFloatBytes(double value)
{
    QByteArray text;
    appendTrimmedFloat(text, value);
    return text;
}

QString QBPDFTrimmedFloat(double value)
{
    return QString::fromLatin1(qbpdf::trimmedFloatBytes(value));
}

namespace {

// The fewest digits that read back as the same double, possibly with an exponent.
QByteArray shortestText(double value)
{
    char buffer[64];
    const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QByteArray(buffer, ec == std::errc() ? ptr - buffer : 0);
}

// Adds one unit to the last kept digit. A 9 after the point rolls over by being dropped with
// everything after it; a 9 before the point becomes 0 and carries on.
QByteArray roundUp(QByteArray kept)
{
    // "1.29" drops its 9 and becomes "1.3"; "99" turns to "00" and gains a leading 1; "-9" becomes
    // "-10", with the 1 put after the sign.
    const qsizetype point = kept.indexOf('.');
    for (qsizetype i = kept.size() - 1; i >= 0; --i) {
        const char c = kept[i];
        if (c == '.')
            continue;
        if (c == '-')
            return kept.insert(i + 1, '1');
        if (c != '9') {
            kept[i] = char(c + 1);
            return kept;
        }
        if (point >= 0 && i > point)
            kept.truncate(i);
        else
            kept[i] = '0';
    }
    return kept.prepend('1');
}

}

QByteArray qbpdf::trimmedFloatConstrainedBytes(quint64 maximumLength, double value)
{
    const QByteArray trimmed = qbpdf::trimmedFloatBytes(value);
    // Zero means no limit.
    if (maximumLength == 0)
        return trimmed;
    quint64 maximum = maximumLength;
    // One extra character is allowed when the trimmed text is just one over: with a limit of 7,
    // 0.12345678 stays "0.123457".
    if (quint64(shortestText(value).size()) > maximum && quint64(trimmed.size()) == maximum + 1)
        ++maximum;
    const qsizetype point = trimmed.indexOf('.');
    if (quint64(trimmed.size()) <= maximum || point < 0)
        return trimmed;
    // The integer part is never cut, even beyond the limit: 12345.678 with a limit of 3 gives
    // "12346".
    const qsizetype keep = std::max<qsizetype>(qsizetype(maximum), point);
    qsizetype removed = keep;
    // Steps over the point, so that the first dropped digit decides the rounding.
    if (removed < trimmed.size() && trimmed[removed] == '.')
        ++removed;
    QByteArray kept = trimmed.left(keep);
    if (removed < trimmed.size() && trimmed[removed] >= '5')
        kept = roundUp(kept);
    return kept;
}

QString QBPDFTrimmedFloatConstrained(quint64 maximumLength, double value)
{
    return QString::fromLatin1(qbpdf::trimmedFloatConstrainedBytes(maximumLength, value));
}

// Needs a terminating zero, which stays in place; an empty string is left as it is.
void qbpdf::reverse(char *text)
{
    char *last = text;
    while (*last)
        ++last;
    while (text < last) {
        --last;
        std::swap(*text, *last);
        ++text;
    }
}

// The caller's buffer must hold up to 20 digits and the terminator. `cursor` ends on the
// terminator, so the next write continues the text.
void QBPDFObjectUnsignedToStringInPlace(quint64 value, char *&cursor)
{
    char *start = cursor;
    // Runs at least once, so that 0 gives "0". For 305 the digits come out as "503" before the
    // reversal.
    do {
        *cursor++ = char('0' + value % 10);
        value /= 10;
    } while (value);
    *cursor = '\0';
    qbpdf::reverse(start);
}

void QBPDFObjectSignedToStringInPlace(qint64 value, char *&cursor)
{
    if (value < 0) {
        *cursor++ = '-';
        // Negating as unsigned also works for the smallest qint64, whose magnitude no qint64 can
        // hold. The reversal starts after the minus sign.
        QBPDFObjectUnsignedToStringInPlace(0 - quint64(value), cursor);
    } else {
        QBPDFObjectUnsignedToStringInPlace(quint64(value), cursor);
    }
}

QByteArray qbpdf::integerBytes(qint64 value)
{
    // The longest value takes 20 characters with its sign, plus the terminator.
    char buffer[24];
    char *cursor = buffer;
    QBPDFObjectSignedToStringInPlace(value, cursor);
    return QByteArray(buffer, cursor - buffer);
}

void qbpdf::appendIntegerBytes(QByteArray &output, qint64 value)
{
    char buffer[24];
    char *cursor = buffer;
    QBPDFObjectSignedToStringInPlace(value, cursor);
    output.append(buffer, cursor - buffer);
}

// Returns where the match starts, or -1. The first byte must match exactly and the others in
// either ASCII case: "ABC" is found in "xAbc" at 1, but not in "abc". The search ends at a zero
// byte.
qsizetype qbpdf::strstrtoend(QByteArrayView haystack, QByteArrayView needle)
{
    if (needle.isEmpty())
        return 0;
    for (qsizetype i = 0; i + needle.size() <= haystack.size() && haystack[i] != '\0'; ++i) {
        if (haystack[i] != needle[0])
            continue;
        const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c; };
        qsizetype k = 1;
        while (k < needle.size() && haystack[i + k] != '\0' && lower(haystack[i + k]) == lower(needle[k]))
            ++k;
        if (k == needle.size())
            return i;
    }
    return -1;
}

// A new random identifier on each call, in upper case with hyphens and no braces.
QString QBPDFUUIDString()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}


