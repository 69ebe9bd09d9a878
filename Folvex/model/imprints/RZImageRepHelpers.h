#pragma once

#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QString>
#include <array>

// Pixel operations on bitmaps for pictures, the transparency picker, OCR scoring and export.
// Every new bitmap takes its row length from itself, never from the bitmap it came from. Rows
// are stored top row first; "the data" is height x bytes per line bytes. Plain functions; any
// thread, one bitmap per caller.
namespace RZImageRepHelpers {

// A picture in a colour model other than RGB or grey (CMYK, indexed, …) as 8-bit RGBA of the
// same pixel size; RGB and grey pictures come back as they are.
QImage colorAdjustedImage(const QImage &image);
// 8-bit RGBA (alpha last, not premultiplied) of the picture.
QImage pixelRepresentation(const QImage &image);
// The first four bytes of the pixel under `point` (in units of `size`, y counted from the first
// stored row), the point clamped to the picture.
std::array<quint8, 4> pixelValueAtPoint(const QImage &image, QSizeF size, QPointF point);
// In place on 8-bit RGBA: pixels within `tolerance` of the colour (distance 3dr² + 4dg² + 2db²)
// become fully transparent.
void makeColorTransparent(QImage &rgba, quint8 red, quint8 green, quint8 blue, float tolerance);
// Some pixel is not fully opaque.
bool reallyHasAlpha(const QImage &image);
// Every pixel is opaque pure black or pure white.
bool isBitmapReally(const QImage &image);
// 8-bit grey, drawn over white.
QImage convertToGrayScale(const QImage &image);
// 1-bit: grey bytes of 128 or more are white; with `dither`, error diffusion first.
QImage convertToBitmap(const QImage &image, bool dither);
// In place on 8-bit grey: Atkinson error diffusion (the bytes are not thresholded here).
void dither(QImage &grey);
// In place: bytes above 216 become 255, the others 0.
void forceAdjustContrastGrayscale(QImage &image);
// The share of zero bytes in the data (0 when none).
float proportionBlack(const QImage &image);
// In place: every byte complemented.
void invert(QImage &image);

// Encoded bytes for storing or the clipboard: PDF for 1-bit pictures, TIFF (LZW) with alpha or
// at most 8 bits a pixel, JPEG at 0.85 otherwise; the file extension that goes with them.
struct Encoded
{
    QByteArray data;
    QString extension;
};
Encoded imageData(const QImage &image);

} // namespace RZImageRepHelpers
