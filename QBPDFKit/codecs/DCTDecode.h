#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace qbpdf {

// Decodes JPEG data (the DCTDecode filter) through libjpeg into interleaved samples, one
// plane, rows top to bottom without padding: grey, RGB or CMYK as the image has them.
// Damaged data or an image too large to hold logs "DCTDecode: decoding error." and gives
// nothing. Thread-safe; never throws.
std::optional<QByteArray> dctDecode(QByteArrayView input);

} // namespace qbpdf
