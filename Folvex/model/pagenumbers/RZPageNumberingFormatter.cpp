/*
 * Turns a page number into text in the style given at construction. stringForUnsignedInteger picks
 * the style; the letter and roman helpers build lower case, which it raises for the upper-case
 * styles, and only Bates uses the prefix and digit count.
 */
#include "model/pagenumbers/RZPageNumberingFormatter.h"

#include <algorithm>

namespace {

// Widths beyond this are a mistyped field, not a page numbering anyone prints.
constexpr quint64 maximumBatesDigits = 64;

} // namespace

RZPageNumberingFormatter::RZPageNumberingFormatter(qint32 format, const QString &prefix, quint64 digits)
    : m_format(format), m_prefix(prefix), m_digits(digits)
{
}

RZPageNumberingFormatter RZPageNumberingFormatter::formatterWithFormat(qint32 format, const QString &prefix,
                                                                       quint64 digits)
{
    return RZPageNumberingFormatter(format, prefix, digits);
}

// An unknown style gives no value at all, while a number the style cannot write, such as 0 in
// letters, gives an empty string.
std::optional<QString> RZPageNumberingFormatter::stringForUnsignedInteger(quint64 n) const
{
    switch (m_format) {
    case 0:
        return QString::number(n);
    case 1:
        return numberToAlphaNumerals(n);
    case 2:
        return numberToAlphaNumerals(n).toUpper();
    case 3:
        return numberToRomanNumerals(n);
    case 4:
        return numberToRomanNumerals(n).toUpper();
    case 5:
        return numberToBatesNumerals(n);
    default:
        return std::nullopt;
    }
}

QString RZPageNumberingFormatter::numberToAlphaNumerals(quint64 n)
{
    if (n == 0)
        return {};
    // Counting from n - 1 keeps 26 in the first round as a single z; 28 gives 27 / 26 + 1 = 2
    // times b.
    return QString(qsizetype((n - 1) / 26 + 1), QChar(char16_t(u'a' + (n - 1) % 26)));
}

QString RZPageNumberingFormatter::numberToRomanNumerals(quint64 n)
{
    if (n >= 10000)
        return {};
    // One row per decimal place from the thousands down, digit d in column d - 1. A digit 0 adds
    // nothing, so 1904 is m, cm, iv.
    static const char *const tables[4][9] = {
        {"m", "mm", "mmm", "mmmm", "mmmmm", "mmmmmm", "mmmmmmm", "mmmmmmmm", "mmmmmmmmm"},
        {"c", "cc", "ccc", "cd", "d", "dc", "dcc", "dccc", "cm"},
        {"x", "xx", "xxx", "xl", "l", "lx", "lxx", "lxxx", "xc"},
        {"i", "ii", "iii", "iv", "v", "vi", "vii", "viii", "ix"}};
    QString result;
    quint64 divisor = 1000;
    for (const auto &table : tables) {
        if (const quint64 digit = n / divisor % 10)
            result += QLatin1StringView(table[digit - 1]);
        divisor /= 10;
    }
    return result;
}

QString RZPageNumberingFormatter::numberToBatesNumerals(quint64 n) const
{
    const int width = int(std::min(m_digits, maximumBatesDigits));
    // The number is filled in before the prefix joins it, so a %1 inside the prefix stays as
    // typed.
    return m_prefix + QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
}
