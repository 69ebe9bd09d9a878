/*
 * Converts text to and from Windows-1252 with a table for the bytes 80 to 9F and equal values
 * elsewhere. Encoding fails as a whole at the first character without a byte, while decoding has a
 * character for every byte.
 */
#include "security/QBPDFWindows1252.h"

#include <array>

namespace {

// Characters of the bytes 80 to 9F; the rest of the upper half is Latin-1.
constexpr std::array<char16_t, 32> kHighControlRange = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

std::optional<char> encodeCharacter(char16_t character)
{
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF))
        return char(character);
    for (size_t i = 0; i < kHighControlRange.size(); ++i) {
        // U+20AC is entry 0 and gives 80; U+0178 is entry 31 and gives 9F.
        if (kHighControlRange[i] == character)
            return char(0x80 + i);
    }
    return std::nullopt;
}

} // namespace

std::optional<QByteArray> QBPDFEncodeWindows1252(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    // Goes by UTF-16 units: a character outside the basic plane arrives as two surrogates, which
    // have no byte, so encoding fails.
    for (const QChar character : text) {
        const std::optional<char> byte = encodeCharacter(character.unicode());
        if (!byte)
            return std::nullopt;
        out.append(*byte);
    }
    return out;
}

QString QBPDFDecodeWindows1252(QByteArrayView bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (const char byte : bytes) {
        const quint8 value = quint8(byte);
        out.append(QChar(value >= 0x80 && value < 0xA0 ? kHighControlRange[value - 0x80] : char16_t(value)));
    }
    return out;
}
