#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace qbpdf {

// Decodes hexadecimal text (the ASCIIHexDecode filter) up to its ">", skipping white space.
// An odd last digit counts as if a 0 followed it; that, a byte that is no digit (decoding
// stops there) and a missing ">" each log one line. The output is never longer than half the
// input. Thread-safe; never throws.
QByteArray asciiHexDecode(QByteArrayView input);

} // namespace qbpdf
