/*
 * Converts between PDFDocEncoding and UTF-16 one unit at a time, so text and bytes have the same
 * length. Decoding indexes a table built at compile time; encoding looks up the reverse of that
 * table, a hash filled on first use.
 */
#include "objects/PDFDocEncoding.h"

#include <QHash>
#include <array>

namespace {

// Codes 0x18-0x1F and 0x80-0xA0 differ from ISO Latin-1; the rest are the same.
constexpr std::array<char16_t, 256> makeTable()
{
    std::array<char16_t, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[i] = char16_t(i);
    constexpr char16_t accents[8] = {0x02D8, 0x02C7, 0x02C6, 0x02D9, 0x02DD, 0x02DB, 0x02DA, 0x02DC};
    for (int i = 0; i < 8; ++i)
        table[0x18 + i] = accents[i];
    // Fills 0x80 to 0x9E; 0x9F keeps its own value.
    constexpr char16_t high[31] = {0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013, 0x0192, 0x2044, 0x2039, 0x203A, 0x2212,
                                   0x2030, 0x201E, 0x201C, 0x201D, 0x2018, 0x2019, 0x201A, 0x2122, 0xFB01, 0xFB02, 0x0141,
                                   0x0152, 0x0160, 0x0178, 0x017D, 0x0131, 0x0142, 0x0153, 0x0161, 0x017E};
    for (int i = 0; i < 31; ++i)
        table[0x80 + i] = high[i];
    // The euro takes the place of U+00A0, so a text with a no-break space cannot be encoded.
    table[0xA0] = 0x20AC;
    return table;
}

constexpr std::array<char16_t, 256> kToUnicode = makeTable();

const QHash<char16_t, char> &fromUnicode()
{
    static const QHash<char16_t, char> table = [] {
        QHash<char16_t, char> reverse;
        for (int i = 0; i < 256; ++i)
            reverse.insert(kToUnicode[i], char(i));
        return reverse;
    }();
    return table;
}

}

QString qbpdf::decodePDFDocEncoding(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    // Without the cast a byte from 0x80 up could be a negative index where char is signed.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = QChar(kToUnicode[quint8(bytes[i])]);
    return text;
}

std::optional<QByteArray> qbpdf::encodePDFDocEncoding(const QString &text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    const QHash<char16_t, char> &table = fromUnicode();
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Surrogates are not in the table, so a character beyond U+FFFF fails the whole text.
        const auto found = table.constFind(text[i].unicode());
        if (found == table.cend())
            return std::nullopt;
        bytes[i] = found.value();
    }
    return bytes;
}
