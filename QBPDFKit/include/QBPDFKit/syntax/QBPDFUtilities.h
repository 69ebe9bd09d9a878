#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <array>
#include <memory>
#include <optional>

class QBPDFObjectProtocol;

// Byte classes of PDF syntax: one table lookup per byte.
namespace qbpdf::CharacterClass {
inline constexpr quint8 Whitespace = 1;
inline constexpr quint8 Delimiter = 2;
inline constexpr quint8 Number = 4;   // + - . 0-9
inline constexpr quint8 Regular = 8;  // everything else, including the letters A-F and bytes 0x80-0xFF
inline constexpr quint8 OpenDelimiter = 16;
inline constexpr quint8 HexDigit = 32;

constexpr std::array<quint8, 256> makeTable()
{
    std::array<quint8, 256> table{};
    for (int c = 0; c < 256; ++c) {
        quint8 bits = 0;
        if (c == 0 || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ')
            bits |= Whitespace;
        else if (c == '%' || c == ')' || c == '>' || c == ']' || c == '}')
            bits |= Delimiter;
        else if (c == '(' || c == '/' || c == '<' || c == '[' || c == '{')
            bits |= Delimiter | OpenDelimiter;
        else if (c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9'))
            bits |= Number;
        else
            bits |= Regular;
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'))
            bits |= HexDigit;
        table[c] = bits;
    }
    return table;
}
inline constexpr std::array<quint8, 256> table = makeTable();

constexpr std::array<quint8, 256> makeDigitTable()
{
    std::array<quint8, 256> digits{};
    for (int c = '0'; c <= '9'; ++c)
        digits[c] = 1;
    return digits;
}
// Marks only the ten decimal digits.
inline constexpr std::array<quint8, 256> digitTable = makeDigitTable();
}

// The class tests use only the low 8 bits of their argument; non-zero means yes.
constexpr quint8 QBPDFIsWhitespace(int c) { return qbpdf::CharacterClass::table[quint8(c)] & qbpdf::CharacterClass::Whitespace; }
constexpr quint8 QBPDFIsDelimiter(int c) { return qbpdf::CharacterClass::table[quint8(c)] & qbpdf::CharacterClass::Delimiter; }
constexpr quint8 QBPDFIsNumChar(int c) { return qbpdf::CharacterClass::table[quint8(c)] & qbpdf::CharacterClass::Number; }
constexpr quint8 QBPDFIsRegular(int c) { return qbpdf::CharacterClass::table[quint8(c)] & qbpdf::CharacterClass::Regular; }
constexpr quint8 QBPDFIsHexChar(int c) { return qbpdf::CharacterClass::table[quint8(c)] & qbpdf::CharacterClass::HexDigit; }
constexpr quint8 QBPDFIsRegularOrNum(int c)
{
    return qbpdf::CharacterClass::table[quint8(c)] & (qbpdf::CharacterClass::Regular | qbpdf::CharacterClass::Number);
}
constexpr quint8 QBPDFIsWhitespaceOrDelimiter(int c)
{
    return qbpdf::CharacterClass::table[quint8(c)] & (qbpdf::CharacterClass::Whitespace | qbpdf::CharacterClass::Delimiter);
}
constexpr quint8 QBPDFIsWhitespaceOrOpenDelimiter(int c)
{
    return qbpdf::CharacterClass::table[quint8(c)] & (qbpdf::CharacterClass::Whitespace | qbpdf::CharacterClass::OpenDelimiter);
}
namespace qbpdf {

constexpr bool isDigit(int c) { return CharacterClass::digitTable[quint8(c)]; }
// Value of a hexadecimal digit; -1 for any other byte, for readers that must reject it.
constexpr int hexDigitValueOrInvalid(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
// Value of a hexadecimal digit; 0 for any other byte (PDF readers take such bytes as 0).
constexpr int hexDigitValue(char c)
{
    const int value = hexDigitValueOrInvalid(c);
    return value < 0 ? 0 : value;
}

// Position of the first byte at or after `position` that is no whitespace (bounded by the data).
inline qsizetype skipWhitespace(QByteArrayView data, qsizetype position)
{
    while (position < data.size() && QBPDFIsWhitespace(data[position]))
        ++position;
    return position;
}
// The same, also skipping comments (from % to the next CR or LF).
QBPDFKIT_EXPORT qsizetype skipWhitespaceAndComments(QByteArrayView data, qsizetype position);
// The byte of a literal string's escape sequence whose backslash was just read, moving
// `position` past the sequence: \n \r \t \b \f, one to three octal digits (low 8 bits), any
// other byte for itself; none for an escaped line end (a line continuation) or the end of data.
QBPDFKIT_EXPORT std::optional<quint8> readLiteralEscape(QByteArrayView data, qsizetype &position);
// Whether `keyword` stands at `position` (case-sensitive, bounded).
QBPDFKIT_EXPORT bool hasKeywordAt(QByteArrayView data, qsizetype position, QByteArrayView keyword);

// A signed decimal integer as the C library reads it (optional sign, digits; saturated on
// overflow). `consumed` receives the bytes used, 0 when no digit follows the sign.
QBPDFKIT_EXPORT qint64 readSignedDecimal(QByteArrayView text, qsizetype *consumed);
// An unsigned decimal integer (digits only), saturated on overflow.
QBPDFKIT_EXPORT quint64 readUnsignedDecimal(QByteArrayView text, qsizetype *consumed);

} // namespace qbpdf

// Reads a PDF number as a double. Plain decimals are converted here (the first fraction
// digit weighs the single-precision 0.1); exponents, inf and NaN go through std::from_chars.
// `end` receives the index after the number. Never reads outside `text`.
QBPDFKIT_EXPORT double QBPDFObjectStrToFloat(QByteArrayView text, qsizetype *end = nullptr);

// Six decimals with trailing zeros (and a trailing point) removed; |value| < 0.000001 is 0.
QBPDFKIT_EXPORT QString QBPDFTrimmedFloat(double value);

namespace qbpdf {

// QBPDFTrimmedFloat as bytes.
QBPDFKIT_EXPORT QByteArray trimmedFloatBytes(double value);
// The same appended to `out`.
QBPDFKIT_EXPORT void appendTrimmedFloat(QByteArray &out, double value);
// The "%f" form: always six decimals, a point whatever the locale.
QBPDFKIT_EXPORT QByteArray fixedFloatBytes(double value);

} // namespace qbpdf

// QBPDFTrimmedFloat cut and rounded to fit `maximumLength` characters (0: no limit); digits
// before the point are never cut.
QBPDFKIT_EXPORT QString QBPDFTrimmedFloatConstrained(quint64 maximumLength, double value);

namespace qbpdf {

// QBPDFTrimmedFloatConstrained as bytes.
QBPDFKIT_EXPORT QByteArray trimmedFloatConstrainedBytes(quint64 maximumLength, double value);

} // namespace qbpdf

// Write the decimal form at `cursor`, end it with a NUL byte and leave `cursor` on that NUL.
// The buffer must hold 21 bytes. No allocation, no locale.
QBPDFKIT_EXPORT void QBPDFObjectSignedToStringInPlace(qint64 value, char *&cursor);
QBPDFKIT_EXPORT void QBPDFObjectUnsignedToStringInPlace(quint64 value, char *&cursor);

namespace qbpdf {

// Reverses a NUL-terminated text in place.
QBPDFKIT_EXPORT void reverse(char *text);
// Decimal text of an integer as bytes (built with the functions above).
QBPDFKIT_EXPORT QByteArray integerBytes(qint64 value);
// The same digits appended to `output`, without a temporary.
QBPDFKIT_EXPORT void appendIntegerBytes(QByteArray &output, qint64 value);

// Index of the first occurrence of `needle` in `haystack` at or after 0: the first byte must
// match exactly, the others case-insensitively; stops at a NUL in the haystack; -1 when absent.
QBPDFKIT_EXPORT qsizetype strstrtoend(QByteArrayView haystack, QByteArrayView needle);

} // namespace qbpdf

// A new UUID in its 36-character text form.
QBPDFKIT_EXPORT QString QBPDFUUIDString();


