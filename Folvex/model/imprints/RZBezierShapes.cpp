#include "model/imprints/RZBezierShapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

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
    const int pieces = std::max(1, int(std::ceil(std::abs(sweep) / (std::numbers::pi / 2) - 1e-9)));
    const double step = sweep / pieces;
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

RZBezierPath bezierPathWithRoundRectInRect(const QRectF &rect, double radius)
{
    const QRectF inner = rect.adjusted(radius, radius, -radius, -radius);
    RZBezierPath path;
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
        copyStraightElement(copy, element, i == last ? point : element.points[0]);
    }
    return copy;
}

RZBezierPath removeLastAndClosePath(const RZBezierPath &path)
{
    RZBezierPath copy;
    for (qsizetype i = 0; i + 1 < path.elementCount(); ++i)
        copyStraightElement(copy, path.elements().at(i), path.elements().at(i).points[0]);
    copy.closePath();
    return copy;
}

QPointF firstPoint(const RZBezierPath &path)
{
    return path.elements().first().points[0];
}

} // namespace RZBezierShapes

