#include "security/Windows1252.h"

#include "fonts/FontTables.h"

namespace {

// The character of a byte; the unassigned bytes stand for the control character of their value.
char16_t characterOf(quint8 byte)
{
    const char16_t character = QBPDFFontWinToUnicode[byte];
    return character == 0 ? char16_t(byte) : character;
}

std::optional<char> byteOf(char16_t character)
{
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF))
        return char(character);
    for (int byte = 0x80; byte < 0xA0; ++byte) {
        if (characterOf(quint8(byte)) == character)
            return char(byte);
    }
    return std::nullopt;
}

} // namespace

std::optional<QByteArray> qbpdf::encodeWindows1252(const QString &text)
{
    // Each character takes one byte: a shorter result left some out.
    QByteArray out = encodeWindows1252Dropping(text);
    return out.size() == text.size() ? std::optional(std::move(out)) : std::nullopt;
}

QByteArray qbpdf::encodeWindows1252Dropping(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar character : text) {
        if (const std::optional<char> byte = byteOf(character.unicode()))
            out.append(*byte);
    }
    return out;
}

QString qbpdf::decodeWindows1252(QByteArrayView bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (const char byte : bytes)
        out.append(QChar(characterOf(quint8(byte))));
    return out;
}
