#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Bi-level rows encoded with ITU-T T.6 (CCITT Group 4, K -1 in PDF terms), ending with the
// end-of-facsimile-block; rows are neither byte-aligned nor separated by end-of-line codes.
// Rows run top first, `bytesPerRow` apart. At 8 bits per pixel a pixel is one byte (0x00 or
// 0xFF); at any other depth one bit, most significant first, a set bit reading as 0xFF.
// `inverse` makes 0xFF white (set bits white), else 0x00 is white.
// Empty when the buffer is shorter than `height` rows, a row cannot hold `width` pixels, a size
// is negative (a negative width alone gives empty rows) or the image is larger than the encoder
// takes. Any thread.
QByteArray ccitt(QByteArrayView data, qint64 width, qint64 height, qint64 bitPerPixel,
                 qint64 bytesPerRow, bool inverse);

namespace qbpdf {
// The largest pixel count the encoder takes.
inline constexpr qint64 ccittMaximumPixels = qint64(1) << 32;
} // namespace qbpdf
