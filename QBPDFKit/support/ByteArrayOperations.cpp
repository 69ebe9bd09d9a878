/*
 * Tests bytes for being blank and writes them out as hexadecimal text, in one pass each.
 */
#include "support/ByteArrayOperations.h"

#include <algorithm>

namespace qbpdf {

bool isWhitespace(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char byte) {
        return byte == '\t' || byte == '\n' || byte == '\r' || byte == ' ';
    });
}

QString stringWithHexBytes(QByteArrayView bytes)
{
    static constexpr char16_t digits[] = u"0123456789ABCDEF";
    QString text(bytes.size() * 2, Qt::Uninitialized);
    QChar *out = text.data();
    for (const char byte : bytes) {
        // A plain char may be negative and would index before the table; as unsigned, 0xAF picks
        // digits 10 and 15.
        const auto value = static_cast<unsigned char>(byte);
        *out++ = QChar(digits[value >> 4]);
        *out++ = QChar(digits[value & 0x0F]);
    }
    return text;
}

} // namespace qbpdf
