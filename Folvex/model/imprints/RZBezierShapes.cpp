/*
 * Builds stroke paths for rectangles, ovals, rounded boxes, selection outlines, clouds and
 * zigzags, and makes small edits to polylines. The constructions return a new path; addPoint() and
 * squiggleToPoint() extend the caller's path instead. Curved outlines are chains of cubics in
 * which each piece starts where the one before ended, so the order of the calls is part of the
 * shape. The editing copies are made for straight paths and start with default cap, join and
 * width.
 */
#include "model/imprints/RZBezierShapes.h"

#include "model/imprints/RZStrokePathString.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace RZBezierShapes {

namespace {

// A counterclockwise arc as cubic curves of at most a quarter turn, from the current point.
void appendArc(RZBezierPath &path, QPointF center, double radius, double startDegrees, double endDegrees)
{
    const double start = startDegrees * std::numbers::pi / 180;
    const double sweep = (endDegrees - startDegrees) * std::numbers::pi / 180;
    const QPointF first = center + QPointF(std::cos(start), std::sin(start)) * radius;
    if (path.isEmpty())
        path.moveTo(first);
    else
        path.lineTo(first);
    // The small slack keeps rounding from splitting an exact quarter turn in two: 90 degrees gives
    // ceil(1 - 1e-9) = 1 piece. A zero sweep still gets one piece, so the division below is
    // defined.
    const int pieces = std::max(1, int(std::ceil(std::abs(sweep) / (std::numbers::pi / 2) - 1e-9)));
    const double step = sweep / pieces;
    // Handle length that makes a cubic follow an arc of `step`: for a quarter turn of radius 16 it
    // is 4/3 · tan(22.5°) · 16, about 8.84. A negative sweep makes it negative, which turns the
    // handles round as well.
    const double k = 4.0 / 3.0 * std::tan(step / 4) * radius;
    for (int i = 0; i < pieces; ++i) {
        const double a0 = start + i * step;
        const double a1 = a0 + step;
        const QPointF p0 = center + QPointF(std::cos(a0), std::sin(a0)) * radius;
        const QPointF p1 = center + QPointF(std::cos(a1), std::sin(a1)) * radius;
        path.curveTo(p0 + QPointF(-std::sin(a0), std::cos(a0)) * k, p1 - QPointF(-std::sin(a1), std::cos(a1)) * k, p1);
    }
}

void copyStraightElement(RZBezierPath &copy, const RZBezierPath::Element &element, QPointF point)
{
    switch (element.kind) {
    case RZBezierPath::Kind::Move:
        copy.moveTo(point);
        break;
    case RZBezierPath::Kind::Line:
        copy.lineTo(point);
        break;
    case RZBezierPath::Kind::Close:
        copy.closePath();
        break;
    case RZBezierPath::Kind::Curve:
        break;
    }
}

} // namespace

RZBezierPath bezierPathWithRect(const QRectF &rect)
{
    RZBezierPath path;
    // QRectF's top is the smaller y, so where y grows upwards the outline starts at the lower left
    // and runs counterclockwise.
    path.moveTo(rect.topLeft());
    path.lineTo({rect.right(), rect.top()});
    path.lineTo(rect.bottomRight());
    path.lineTo({rect.left(), rect.bottom()});
    path.closePath();
    return path;
}

RZBezierPath builtInShape(BuiltIn shape)
{
    const QRectF box(0, 0, 72, 72);
    switch (shape) {
    case BuiltIn::rectangle:
        // value(0) gives an empty path if the string yields none, where indexing would need the
        // list to have an entry.
        return RZStrokePathString::bezierPathsFromString("0 0 m\n0 72 l\n72 72 l\n72 0 l\nh\n").value(0);
    case BuiltIn::oval:
        return bezierPathWithOvalInRect(box);
    case BuiltIn::line:
        return RZStrokePathString::bezierPathsFromString("0 0 m\n72 72 l\n").value(0);
    case BuiltIn::roundedRectangle:
        return bezierPathWithRoundRectInRect(box, 16);
    }
    return {};
}

RZBezierPath bezierPathWithOvalInRect(const QRectF &rect)
{
    // Four quarter arcs, each a cubic with the usual circle constant.
    constexpr double k = 0.5522847498;
    const QPointF c = rect.center();
    const double rx = rect.width() / 2;
    const double ry = rect.height() / 2;
    RZBezierPath path;
    path.moveTo({c.x() + rx, c.y()});
    // For the box (0, 0, 72, 72) this runs from (72, 36) to (36, 72) with handles at (72, 55.88)
    // and (55.88, 72).
    path.curveTo({c.x() + rx, c.y() + k * ry}, {c.x() + k * rx, c.y() + ry}, {c.x(), c.y() + ry});
    path.curveTo({c.x() - k * rx, c.y() + ry}, {c.x() - rx, c.y() + k * ry}, {c.x() - rx, c.y()});
    path.curveTo({c.x() - rx, c.y() - k * ry}, {c.x() - k * rx, c.y() - ry}, {c.x(), c.y() - ry});
    path.curveTo({c.x() + k * rx, c.y() - ry}, {c.x() + rx, c.y() - k * ry}, {c.x() + rx, c.y()});
    path.closePath();
    return path;
}

RZBezierPath bezierPathWithRoundRectInRect(const QRectF &rect, double radius)
{
    // The corners of `inner` are the arc centres. The radius is not clamped: above half the
    // shorter side the centres change places and the outline crosses itself.
    const QRectF inner = rect.adjusted(radius, radius, -radius, -radius);
    RZBezierPath path;
    // The straight sides come from appendArc() drawing a line to each arc's start, and the last
    // side from the close. With radius 16 in the 72 box the path starts at (0, 16), curves to (16,
    // 0), then runs straight to (56, 0).
    appendArc(path, {inner.left(), inner.top()}, radius, 180, 270);
    appendArc(path, {inner.right(), inner.top()}, radius, 270, 360);
    appendArc(path, {inner.right(), inner.bottom()}, radius, 0, 90);
    appendArc(path, {inner.left(), inner.bottom()}, radius, 90, 180);
    path.closePath();
    return path;
}

RZBezierPath bezierPathSelectingLine(QPointF from, QPointF to, double stretch)
{
    const double k = std::trunc(stretch + 1);
    // u is the end with the smaller y, so -k in y always leads away from v; ex likewise points
    // away from v in x. From (0, 0) to (10, 0) with stretch 2.5, k is 3 and the corners are (-3,
    // -3), (-3, 3), (13, 3) and (13, -3).
    const QPointF u = to.y() < from.y() ? to : from;
    const QPointF v = to.y() < from.y() ? from : to;
    const double ex = v.x() >= u.x() ? -k : k;
    const double ey = -k;
    RZBezierPath path;
    path.moveTo({u.x() + ex, u.y() + ey});
    if (std::abs(u.x() - v.x()) > std::abs(u.y() - v.y())) {
        path.lineTo({u.x() + ex, u.y() - ey});
        path.lineTo({v.x() - ex, v.y() - ey});
        path.lineTo({v.x() - ex, v.y() + ey});
    } else {
        path.lineTo({u.x() - ex, u.y() + ey});
        path.lineTo({v.x() - ex, v.y() - ey});
        path.lineTo({v.x() + ex, v.y() - ey});
    }
    path.closePath();
    return path;
}

void addPoint(RZBezierPath &path, QPointF point)
{
    // A close is checked by kind because its endPoint() is not where the path stands. Only a
    // repeat of the last point is skipped; earlier points may occur again.
    if (path.isEmpty())
        path.moveTo(point);
    else if (path.elements().last().endPoint() != point || path.elements().last().kind == RZBezierPath::Kind::Close)
        path.lineTo(point);
}

RZBezierPath replacingLastPointWith(const RZBezierPath &path, QPointF point)
{
    RZBezierPath copy;
    const qsizetype last = path.elementCount() - 1;
    for (qsizetype i = 0; i <= last; ++i) {
        const RZBezierPath::Element &element = path.elements().at(i);
        // A closing last element ignores the point, so on a closed path nothing moves.
        copyStraightElement(copy, element, i == last ? point : element.points[0]);
    }
    return copy;
}

RZBezierPath removeLastAndClosePath(const RZBezierPath &path)
{
    RZBezierPath copy;
    // The last element goes whatever its kind: move, line, line becomes move, line, close, while a
    // path already ending in a close just gets it back. An empty path yields a lone close.
    for (qsizetype i = 0; i + 1 < path.elementCount(); ++i)
        copyStraightElement(copy, path.elements().at(i), path.elements().at(i).points[0]);
    copy.closePath();
    return copy;
}

QPointF firstPoint(const RZBezierPath &path)
{
    return path.elements().first().points[0];
}

namespace {

// No edge of a cloud gets more puffs than this, and no squiggle more humps, whatever the sizes.
constexpr int kMaximumPuffs = 10000;
constexpr int kMaximumHumps = 100000;

// The step between puffs along an edge of `length` (less the corners), each at least `minimum`
// long; none when no puff fits.
std::optional<double> puffStep(double length, double minimum)
{
    // Length 50 with minimum 20 gives 2 puffs and a step of 25. The negated test also rejects NaN
    // and negative lengths, and the finite test a zero minimum.
    const double count = std::trunc(length / minimum);
    if (!(count >= 1) || !std::isfinite(count))
        return std::nullopt;
    return length / std::min(count, double(kMaximumPuffs));
}

} // namespace

RZBezierPath bezierCloudWithRect(const QRectF &rect, double border)
{
    // c is the corner size, m the least puff width, q and bend the handle lengths. Handles lie b
    // outside the edge, so a full puff peaks at three quarters of b.
    const double b = border, c = 1.5 * b, m = 2 * b, q = b / 2, bend = 2 * c / 3;
    const double x = rect.x(), y = rect.y(), right = x + rect.width(), top = y + rect.height();
    const std::optional<double> across = puffStep(rect.width() - 2 * c, m);
    const std::optional<double> up = puffStep(rect.height() - 2 * c, m);
    RZBezierPath cloud;
    cloud.moveTo({x, y + c});
    cloud.curveTo({x - b, y + c / 3}, {x + c / 3, y - b}, {x + c, y});
    double previous = x + c;
    // The first puff is m wide and the rest one step; what remains before the corner joins the
    // corner curve. For a 100 wide rectangle at x = 0 with border 10, puffs end at 35, 58.33 and
    // 81.67, and the corner takes over from there.
    for (double v = x + c + m; across && right - c > v; v += *across) {
        cloud.curveTo({previous + q, y - b}, {v - q, y - b}, {v, y});
        previous = v;
    }
    cloud.curveTo({previous + bend, y - b}, {right + b, y + c - bend}, {right, y + c});
    previous = y + c;
    for (double v = y + c + m; up && top - c > v; v += *up) {
        cloud.curveTo({right + b, previous + q}, {right + b, v - q}, {right, v});
        previous = v;
    }
    cloud.curveTo({right + b, previous + bend}, {right - c + bend, top + b}, {right - c, top});
    previous = right - c;
    for (double v = right - c - m; across && v >= x + c; v -= *across) {
        cloud.curveTo({previous - c / 3, top + b}, {v + c / 3, top + b}, {v, top});
        previous = v;
    }
    // Without room for a left puff the last corner curve runs straight down to the starting point
    // at y + c.
    const bool leftPuffs = (top - c) - (y + c) >= m;
    const double corner = leftPuffs ? top - c : y + c;
    cloud.curveTo({previous - bend, top + b}, {x - b, corner + bend}, {x, corner});
    previous = corner;
    for (double v = corner - m; leftPuffs && up && v >= y; v -= *up) {
        // The last puff is stretched to end exactly at y + c, where the outline began, so the
        // close adds no visible edge.
        const double end = v - *up < y + c ? y + c : v;
        cloud.curveTo({x - b, previous - q}, {x - b, end + q}, {x, end});
        previous = end;
    }
    cloud.closePath();
    return cloud;
}

void squiggleToPoint(RZBezierPath &path, QPointF target, double length, double depth)
{
    const QPointF start = path.currentPoint();
    const QPointF line = target - start;
    const double distance = std::hypot(line.x(), line.y());
    // The negated comparisons reject NaN along with zero and negative values; the path is then
    // left unchanged.
    if (!(length > 0) || !(distance > 0) || !std::isfinite(distance) || !std::isfinite(depth))
        return;
    const QPointF along = line / distance;
    // The teeth point to the right of the way from the start to the target.
    const QPointF down = QPointF(along.y(), -along.x()) * depth;
    const double half = length / 2;
    const auto teeth = qint64(std::min(std::ceil(distance / half), double(kMaximumHumps)));
    for (qint64 tooth = 1; tooth <= teeth; ++tooth)
        path.lineTo(start + along * (double(tooth) * half) + (tooth % 2 == 1 ? down : QPointF()));
}

} // namespace RZBezierShapes
