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

} // namespace qbpdf
