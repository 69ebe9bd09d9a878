#pragma once

#include <QByteArrayView>
#include <QString>

namespace qbpdf {

// Operations on byte buffers shared by the engine and the application.

// True when every byte is a tab, line feed, carriage return or space (form feed and NUL do
// not count); true for no bytes.
bool isWhitespace(QByteArrayView bytes);

// Two upper-case hexadecimal digits per byte, without separators.
QString stringWithHexBytes(QByteArrayView bytes);

// The number a character code's bytes stand for, the first byte highest (a code is 1 to 4 bytes).
inline quint32 codeNumber(QByteArrayView bytes)
{
    quint32 code = 0;
    for (const char byte : bytes)
        code = code << 8 | quint8(byte);
    return code;
}

} // namespace qbpdf
