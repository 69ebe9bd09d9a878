#pragma once

#include <QString>
#include <optional>

// The text of a page number in one of six styles: 0 arabic, 1 lower-case letters, 2 upper-case
// letters, 3 lower-case roman numerals, 4 upper-case roman numerals, 5 Bates (a prefix and the
// number padded with zeros to at least `digits` digits). Pure; any thread.
class RZPageNumberingFormatter
{
public:
    // Arabic, no prefix, 6 digits.
    RZPageNumberingFormatter() = default;
    RZPageNumberingFormatter(qint32 format, const QString &prefix, quint64 digits);
    static RZPageNumberingFormatter formatterWithFormat(qint32 format, const QString &prefix, quint64 digits);

    qint32 format() const { return m_format; }
    const QString &prefix() const { return m_prefix; }
    quint64 digits() const { return m_digits; }

    // The text of `n`; none for a format outside 0 to 5.
    std::optional<QString> stringForUnsignedInteger(quint64 n) const;

    // 1 a, 26 z, 27 aa, 53 aaa: the letter repeated once per round of the alphabet; 0 has none.
    static QString numberToAlphaNumerals(quint64 n);
    // Lower case; 4000 is "mmmm"; 0 and numbers from 10000 on have none.
    static QString numberToRomanNumerals(quint64 n);
    // The prefix and the whole number, zero-padded to `digits` (at most 64 zeros of padding).
    QString numberToBatesNumerals(quint64 n) const;

private:
    qint32 m_format = 0;
    QString m_prefix;
    quint64 m_digits = 6;
};
