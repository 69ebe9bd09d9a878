/*
 * Answers geometric questions about rectangles, points and sizes, mainly for hit testing and for
 * resizing by handles. Hit testing, corners and resizing normalize the rectangle first, so
 * negative sizes are accepted there, and y grows upward, so the top edge has the largest y.
 * dragArea finds the handle under a point among the areas of dragAreas, and adjust turns a handle
 * and an offset into the changed rectangle.
 */
#include <QBPDFKit/geometry/GeometryHelpers.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace qbpdf {

namespace {

bool sameThousandths(double a, double b)
{
    // Both are cut toward zero, not rounded: 1.0001 and 1.0009 compare equal, while 0.9999 and
    // 1.0001 become 999 and 1000 and differ.
    return qint64(a * 1000) == qint64(b * 1000);
}

} // namespace

QRectF nullRect()
{
    // The position at infinity keeps the rectangle from containing a point; the zero size makes
    // isNull() true, so united() drops it.
    constexpr double infinity = std::numeric_limits<double>::infinity();
    return {infinity, infinity, 0, 0};
}

bool containsPoint(const QRectF &rect, QPointF point)
{
    const QRectF r = rect.normalized();
    // The left and lower edges belong to the rectangle, the right and upper ones do not, so a
    // point on the border between two neighbours hits one of them.
    return r.left() <= point.x() && point.x() < r.right() && r.y() <= point.y() && point.y() < r.y() + r.height();
}

QRectF united(const QRectF &a, const QRectF &b)
{
    // isNull() needs both width and height to be zero; a line of zero height still widens the
    // union.
    if (a.isNull())
        return b;
    if (b.isNull())
        return a;
    return a.united(b);
}

double area(const QRectF &rect)
{
    return rect.width() * rect.height();
}

QPointF center(const QRectF &rect)
{
    return rect.center();
}

QList<QPointF> corners(const QRectF &rect)
{
    const QRectF r = rect.normalized();
    const double minX = r.x(), maxX = r.x() + r.width(), minY = r.y(), maxY = r.y() + r.height();
    // The corners go clockwise from the top left.
    return {{minX, maxY}, {maxX, maxY}, {maxX, minY}, {minX, minY}};
}

QRectF rectWithCenter(QPointF center, double sideLength)
{
    return rectWithCenter(center, QSizeF(sideLength, sideLength));
}

QRectF rectWithCenter(QPointF center, QSizeF size)
{
    return {center.x() - size.width() / 2, center.y() - size.height() / 2, size.width(), size.height()};
}

QRectF offsetBy(const QRectF &rect, QPointF point)
{
    return rect.translated(point);
}

bool approxEqualTo(const QRectF &a, const QRectF &b)
{
    return approxEqual(a.topLeft(), b.topLeft()) && approxEqual(a.size(), b.size());
}

QList<std::pair<QRectF, DragArea>> dragAreas(const QRectF &rect, double size)
{
    const QRectF r = rect.normalized();
    // Handles are centred on the outline, so half of each lies outside: for 100 by 50 at the
    // origin and size 10, the top left square starts at (-5, 45) and the inside is 90 by 40 from
    // (5, 5).
    const double h = size / 2;
    const double minX = r.x(), maxX = r.x() + r.width(), minY = r.y(), maxY = r.y() + r.height();
    const auto square = [size](double x, double y) { return QRectF(x, y, size, size); };
    return {
        {QRectF(minX + h, minY + h, r.width() - size, r.height() - size), DragArea::inside},
        {square(minX - h, maxY - h), DragArea::topLeft},
        {square(maxX - h, maxY - h), DragArea::topRight},
        {square(maxX - h, minY - h), DragArea::bottomRight},
        {square(minX - h, minY - h), DragArea::bottomLeft},
        {QRectF(minX + h, maxY - h, r.width() - 2 * size, size), DragArea::top},
        {QRectF(minX + h, minY - h, r.width() - 2 * size, size), DragArea::bottom},
        {QRectF(maxX - h, minY + h, size, r.height() - 2 * size), DragArea::right},
        {QRectF(minX - h, minY + h, size, r.height() - 2 * size), DragArea::left},
    };
}

std::optional<DragArea> dragArea(const QRectF &rect, QPointF point, double size)
{
    // The first match wins, so where a small rectangle makes areas overlap, the order in dragAreas
    // decides.
    for (const auto &[handleRect, handle] : dragAreas(rect, size)) {
        if (containsPoint(handleRect, point))
            return handle;
    }
    return std::nullopt;
}

QRectF adjust(const QRectF &rect, DragArea handle, QPointF offset, double limit)
{
    const QRectF r = rect.normalized();
    const double dx = offset.x(), dy = offset.y();
    // Dragging the left or lower edge moves the origin, so the offset is capped instead of the
    // size: width 100, limit 20 and dx 90 give ddx 80, which leaves width 20 with the right edge
    // in place.
    const double ddx = std::min(dx, r.width() - limit);
    const double ddy = std::min(dy, r.height() - limit);
    const double grownWidth = std::max(limit, r.width() + dx);
    const double grownHeight = std::max(limit, r.height() + dy);
    switch (handle) {
    case DragArea::topLeft:
        return {r.x() + ddx, r.y(), r.width() - ddx, grownHeight};
    case DragArea::top:
        return {r.x(), r.y(), r.width(), grownHeight};
    case DragArea::topRight:
        return {r.x(), r.y(), grownWidth, grownHeight};
    case DragArea::right:
        return {r.x(), r.y(), grownWidth, r.height()};
    case DragArea::bottomRight:
        return {r.x(), r.y() + ddy, grownWidth, r.height() - ddy};
    case DragArea::bottom:
        return {r.x(), r.y() + ddy, r.width(), r.height() - ddy};
    case DragArea::bottomLeft:
        return {r.x() + ddx, r.y() + ddy, r.width() - ddx, r.height() - ddy};
    case DragArea::left:
        return {r.x() + ddx, r.y(), r.width() - ddx, r.height()};
    case DragArea::inside:
        break;
    }
    return {r.x() + dx, r.y() + dy, r.width(), r.height()};
}

QRectF unionRect(const QList<QRectF> &rects)
{
    QRectF result = nullRect();
    for (const QRectF &rect : rects)
        result = united(result, rect);
    return result;
}

bool contains(const QList<QRectF> &rects, QPointF point)
{
    return std::any_of(rects.cbegin(), rects.cend(), [point](const QRectF &rect) { return containsPoint(rect, point); });
}

double sqrDistance(QPointF a, QPointF b)
{
    const QPointF d = a - b;
    return d.x() * d.x() + d.y() * d.y();
}

bool approxEqual(QPointF a, QPointF b)
{
    return sameThousandths(a.x(), b.x()) && sameThousandths(a.y(), b.y());
}

bool approxEqual(QSizeF a, QSizeF b)
{
    return sameThousandths(a.width(), b.width()) && sameThousandths(a.height(), b.height());
}

double area(QSizeF size)
{
    return size.width() * size.height();
}

QSizeF rotated(QSizeF size)
{
    return size.transposed();
}

bool isPortrait(QSizeF size)
{
    return size.height() > size.width();
}

double aspectRatio(QSizeF size)
{
    return size.height() / size.width();
}

QSizeF applying(QSizeF size, double aspectRatio)
{
    // The ratio is height over width. Above 1 the height is kept, so 200 by 100 at ratio 2 becomes
    // 50 by 100; otherwise the width is kept.
    if (aspectRatio > 1)
        return {size.height() / aspectRatio, size.height()};
    return {size.width(), size.width() * aspectRatio};
}

} // namespace qbpdf
