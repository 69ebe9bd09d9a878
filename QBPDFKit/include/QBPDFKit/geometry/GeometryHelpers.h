#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>
#include <utility>

// Value helpers of PDF space for the page view and the content editor. Rectangles are origin
// (x, y) and size; y grows upwards, so "top" is the maximum y and "bottom" the minimum y.
// Pure functions, any thread.
namespace qbpdf {

// Origin at infinity, no size: the neutral element of rectangle union.
QBPDFKIT_EXPORT QRectF nullRect();
// minX <= x < maxX and minY <= y < maxY of the normalised rectangle: the minimum edges are
// inside, the maximum edges outside.
QBPDFKIT_EXPORT bool containsPoint(const QRectF &rect, QPointF point);
// The union that ignores null rectangles on either side.
QBPDFKIT_EXPORT QRectF united(const QRectF &a, const QRectF &b);

// A rectangle's resize handles.
enum class DragArea { topLeft, top, topRight, right, bottomRight, bottom, bottomLeft, left, inside };

// width x height of the stored size.
QBPDFKIT_EXPORT double area(const QRectF &rect);
QBPDFKIT_EXPORT QPointF center(const QRectF &rect);
// Top-left, top-right, bottom-right, bottom-left.
QBPDFKIT_EXPORT QList<QPointF> corners(const QRectF &rect);
QBPDFKIT_EXPORT QRectF rectWithCenter(QPointF center, double sideLength);
QBPDFKIT_EXPORT QRectF rectWithCenter(QPointF center, QSizeF size);
// The origin moved by the point, the size kept.
QBPDFKIT_EXPORT QRectF offsetBy(const QRectF &rect, QPointF point);
QBPDFKIT_EXPORT bool approxEqualTo(const QRectF &a, const QRectF &b);
// The handle rectangles of side `size`, in the order hit-testing tries them.
QBPDFKIT_EXPORT QList<std::pair<QRectF, DragArea>> dragAreas(const QRectF &rect, double size);
QBPDFKIT_EXPORT std::optional<DragArea> dragArea(const QRectF &rect, QPointF point, double size);
// The rectangle after dragging `handle` by `offset`; no side becomes shorter than `limit`.
QBPDFKIT_EXPORT QRectF adjust(const QRectF &rect, DragArea handle, QPointF offset, double limit);

QBPDFKIT_EXPORT QRectF unionRect(const QList<QRectF> &rects);
QBPDFKIT_EXPORT bool contains(const QList<QRectF> &rects, QPointF point);

QBPDFKIT_EXPORT double sqrDistance(QPointF a, QPointF b);
// Equal in whole thousandths, truncated toward zero.
QBPDFKIT_EXPORT bool approxEqual(QPointF a, QPointF b);
QBPDFKIT_EXPORT bool approxEqual(QSizeF a, QSizeF b);

QBPDFKIT_EXPORT double area(QSizeF size);
QBPDFKIT_EXPORT QSizeF rotated(QSizeF size);
QBPDFKIT_EXPORT bool isPortrait(QSizeF size);
// height / width.
QBPDFKIT_EXPORT double aspectRatio(QSizeF size);
// Above 1 the height is kept, otherwise the width.
QBPDFKIT_EXPORT QSizeF applying(QSizeF size, double aspectRatio);

} // namespace qbpdf
