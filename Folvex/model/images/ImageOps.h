#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRectF>

// The image tools' pixel work on one picture: crop, adjust (skew, exposure, contrast), resample
// and make a colour transparent. Page rectangles are in page space (y up); pixel rows count from
// the top. A 1-bit picture comes back 1-bit. Widget-free; any thread.
namespace ImageOps {

// The pixels of `image`, shown in `bounds`, that `selection` covers; empty when it misses them.
QRect cropPixels(QSize pixels, const QRectF &bounds, const QRectF &selection);
// `image` cut down to `pixels`; null when nothing of the picture is left.
QImage crop(const QImage &image, const QRect &pixels);
// Where the cut part stands afterwards: the selection itself, or with `scaleToFit` enlarged
// keeping its proportions until it touches the old frame, centred in it.
QRectF croppedBounds(const QRectF &bounds, const QRectF &selection, bool scaleToFit);

// The contrast factor of a slider value from -1 to 1: 1 + 3v above 0, 1 + 0.75v below.
double contrastFactor(double value);
// `image` turned by -5 x `skew` degrees about its centre (edges repeated outwards), its exposure
// changed by 2^(3 x `exposure`) in linear light and its contrast by `contrastFactor` about mid-grey.
QImage adjust(const QImage &image, double skew, double exposure, double contrast);

// `colours` with `alpha` (grey levels, 255 opaque, scaled to the picture's size) as its alpha channel.
QImage withAlpha(const QImage &colours, const QImage &alpha);

enum class Colour { Keep, Grey, Mono, MonoDithered };
// `image` scaled by `ratio` (only when below 1) and turned grey or 1-bit; its transparency kept.
QImage resample(const QImage &image, double ratio, Colour colour);

// `image` as 8-bit RGBA with the colour of pixel `at` and colours near it (tolerance 0 to 1,
// weighted distance up to 300) made fully transparent; null when `at` is outside the picture.
QImage makeTransparent(const QImage &image, QPoint at, double tolerance);

} // namespace ImageOps
