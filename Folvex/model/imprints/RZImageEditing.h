#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>

// Edits on the bitmaps of picture objects, as plain functions the adjust dialog and the page
// view's overlays drive. Bilevel sources stay bilevel and grey ones grey.
namespace RZImageEditing {

// The effective resolution of `pixels` shown at `points`: the root mean square of the
// horizontal and vertical resolutions, rounded half up; -1 for an empty size.
qint64 dpi(QSize pixels, QSizeF points);

// `image`, shown at `points`, with `rects` (in points from the image's lower-left corner)
// painted in `color`, without smoothing. A 1-bit image is painted on an 8-bit grey copy and
// made 1-bit again.
QImage fillRects(const QImage &image, QSizeF points, const QList<QRectF> &rects, const QColor &color);

// The built-in filters that take the place of the platform's filter files.
enum class Filter { Grey, BlackAndWhite, Lightness, Downsample };
// `amount`: the lightness change from -1 to 1, or the downsampling factor from 0.05 to 1; the
// other filters ignore it.
QImage applyFilter(const QImage &image, Filter filter, double amount = 0);

} // namespace RZImageEditing
