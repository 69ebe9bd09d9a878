/*
 * Projections, cross products and angle folding give the measurements here, and the two drawing
 * functions turn a point and a direction into path pieces. The angle of a segment is the base of
 * every directed line end: arrow arms, bars and slashes are offsets in polar form around it.
 * Nothing is kept between calls, and drawLineEnd only adds to the two paths its caller owns, so
 * the decorations of several lines can gather in one pair of paths. The tolerances are fixed
 * numbers, so results depend on the scale of the coordinates.
 */
#include "model/imprints/RZGraphicsUtil.h"

#include <QLineF>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace RZGraphicsUtil {

double squaredDistance(QPointF from, QPointF to)
{
    const double dx = to.x() - from.x(), dy = to.y() - from.y();
    return dx * dx + dy * dy;
}

double distance(QPointF from, QPointF to)
{
    return std::sqrt(squaredDistance(from, to));
}

QPointF midPointBetween(QPointF p, QPointF q)
{
    return (p + q) * 0.5;
}

double distanceToLine(QPointF from, QPointF to, QPointF point)
{
    const QPointF d = to - from;
    // Coincident points define no line, so the distance to that one point stands in and the
    // division below never meets zero.
    const double lengthSquared = QPointF::dotProduct(d, d);
    if (lengthSquared == 0)
        return distance(from, point);
    // The position of the perpendicular's foot as a fraction of the segment. It is not clamped to
    // 0..1, which is what makes the line infinite.
    const double t = QPointF::dotProduct(point - from, d) / lengthSquared;
    return distance(point, from + t * d);
}

double angleDegreesOfLineSegment(QPointF from, QPointF to)
{
    const double d = distance(from, to);
    double h = 0;
    // Rounding can push the cosine slightly past 1, where acos gives NaN, hence the clamp. The
    // result covers only 0 to 180 degrees, so the sign of y decides below which half is meant:
    // straight up gives 90, is mirrored to 270 and returned as 90, while straight down stays 90
    // and is returned as 270.
    if (d != 0)
        h = std::acos(std::clamp((to.x() - from.x()) / d, -1.0, 1.0)) * 360 / 6.283185307179586;
    if (to.y() > from.y() || (from.x() > to.x() && from.y() == to.y()))
        h = 360 - h;
    while (h < 0)
        h += 360;
    while (h > 360)
        h -= 360;
    return 360 - h;
}

namespace {

double cutToThousandths(double v)
{
    // The cast truncates towards zero after a nudge of a twentieth of a thousandth, so 1.23496
    // becomes 1.235 but 1.2349 becomes 1.234. The scaled value has to fit a qint32, which limits
    // coordinates to about 2.1 million either way.
    return double(qint32((v + 0.00005) * 1000)) / 1000;
}

bool within(double v, double a, double b)
{
    // The bounds may come in either order. The margin matters for level and upright segments,
    // whose range in one coordinate has no width.
    return v >= std::min(a, b) - 0.001 && v <= std::max(a, b) + 0.001;
}

// Absolute cross products: of the two directions, and of each direction with the offset from p2 to
// p0. They are areas, so they grow with the segment lengths. All three vanish only when the lines
// are parallel and p0 lies on the other one: (0,0)-(1,0) against (5,1)-(7,1) gives 0, 2 and 1, so
// those lines are parallel but apart.
struct Crossings
{
    double direction, first, second;
};

Crossings crossings(QPointF p0, QPointF p1, QPointF p2, QPointF p3)
{
    return {std::abs((p1.x() - p0.x()) * (p3.y() - p2.y()) - (p1.y() - p0.y()) * (p3.x() - p2.x())),
            std::abs((p3.x() - p2.x()) * (p0.y() - p2.y()) - (p3.y() - p2.y()) * (p0.x() - p2.x())),
            std::abs((p1.x() - p0.x()) * (p0.y() - p2.y()) - (p1.y() - p0.y()) * (p0.x() - p2.x()))};
}

bool allBelow(const Crossings &c, double limit)
{
    return c.direction < limit && c.first < limit && c.second < limit;
}

} // namespace

std::optional<Intersection> intersectionOfLine(QPointF p0, QPointF p1, QPointF p2, QPointF p3)
{
    const double den = (p1.x() - p0.x()) * (p3.y() - p2.y()) - (p1.y() - p0.y()) * (p3.x() - p2.x());
    // Parallel segments and segments of no length both end here, before the division.
    if (std::abs(den) < 0.001)
        return std::nullopt;
    // The fraction of the way from p0 to p1. For (0,0)-(4,0) and (1,-1)-(1,1), den is 8 and t is
    // 2/8, which puts the crossing at (1,0).
    const double t = ((p0.y() - p2.y()) * (p3.x() - p2.x()) - (p0.x() - p2.x()) * (p3.y() - p2.y())) / den;
    const double u = p0.x() + (p1.x() - p0.x()) * t;
    const double v = p0.y() + (p1.y() - p0.y()) * t;
    // Tested on the uncut coordinates, so the cut to three decimals cannot move a crossing off a
    // segment.
    const bool on = within(u, p0.x(), p1.x()) && within(u, p2.x(), p3.x()) && within(v, p0.y(), p1.y())
        && within(v, p2.y(), p3.y());
    return Intersection{QPointF(cutToThousandths(u), cutToThousandths(v)), on};
}

bool coincidentLinesDrawnOut(QPointF p0, QPointF p1, QPointF p2, QPointF p3)
{
    return allBelow(crossings(p0, p1, p2, p3), 0.01);
}

QSizeF largestCenteredRectSize(QSizeF size, float radians)
{
    const float pi = std::numbers::pi_v<float>;
    const float w = float(size.width()), h = float(size.height());
    float a = radians;
    // Angles in every other quadrant are mirrored and half turns then removed, since they leave
    // the bounding box alike: 120 degrees becomes 60, and 200 becomes 20.
    if (qint64(std::floor(a / (pi / 2))) % 2 != 0)
        a = pi - a;
    const float b = std::remainder(std::remainder(a, pi) + pi, pi);
    const float s = std::sin(b), c = std::cos(b);
    // The bounding box of the turned size. The margins u and p come off it on both sides: a unit
    // square at 45 degrees has a box of 1.414 and margins of 0.354, leaving 0.707.
    const float ex = w * c + h * s, ey = w * s + h * c;
    const float gamma = h > w ? std::atan2(ex, ey) : std::atan2(ey, ex);
    const float delta = pi - b - gamma;
    const float m = std::max(h, w);
    const float q = s * (c * m) / std::sin(delta);
    const float p = std::cos(gamma) * q;
    const float u = std::tan(gamma) * p;
    return QSizeF(ex - 2 * u, ey - 2 * p);
}

namespace {

bool sameThousandths(double a, double b)
{
    // Both values snap to a grid, so this is no plain tolerance: 0.0006 and 0.0014 are equal,
    // 0.0014 and 0.0016 are not.
    return std::round(a * 1000) == std::round(b * 1000);
}

} // namespace

bool pointApproxEqual(QPointF a, QPointF b)
{
    return sameThousandths(a.x(), b.x()) && sameThousandths(a.y(), b.y());
}

namespace {

QPointF polar(double length, double angle)
{
    return QPointF(length * std::cos(angle), length * std::sin(angle));
}

void addPolyline(QPainterPath &path, std::initializer_list<QPointF> points, bool closed)
{
    // The list must hold at least one point, as the first is read unchecked.
    auto it = points.begin();
    path.moveTo(*it);
    for (++it; it != points.end(); ++it)
        path.lineTo(*it);
    if (closed)
        path.closeSubpath();
}

} // namespace

void drawLineEnd(const QString &ending, QPainterPath &fillPath, double lump, double arrowFactor, QPointF end,
                 QPointF other, QPainterPath &linePath)
{
    const double pi = std::numbers::pi;
    const double theta = angleDegreesOfLineSegment(end, other) * pi / 180;
    const double length = lump * arrowFactor;
    // Both arms point away from `other`, 30 degrees off the line's extension. Subtracting them
    // from `end` therefore opens the arrow towards the line, and adding them opens it outwards.
    const QPointF arm1 = polar(length, theta + 5 * pi / 6), arm2 = polar(length, theta - 5 * pi / 6);
    if (ending == u"Circle") {
        fillPath.addEllipse(end, lump, lump);
    } else if (ending == u"Diamond") {
        addPolyline(fillPath, {end + QPointF(lump, 0), end + QPointF(0, lump), end - QPointF(lump, 0), end - QPointF(0, lump)},
                    true);
    } else if (ending == u"Square") {
        fillPath.addRect(QRectF(end.x() - lump, end.y() - lump, 2 * lump, 2 * lump));
    } else if (ending == u"Butt") {
        const QPointF bar = polar(lump, theta + pi / 2);
        addPolyline(linePath, {end - bar, end + bar}, false);
    } else if (ending == u"OpenArrow" || ending == u"ClosedArrow") {
        addPolyline(ending == u"OpenArrow" ? linePath : fillPath, {end - arm1, end, end - arm2}, ending == u"ClosedArrow");
    } else if (ending == u"ROpenArrow" || ending == u"RClosedArrow") {
        addPolyline(ending == u"ROpenArrow" ? linePath : fillPath, {end + arm1, end, end + arm2}, ending == u"RClosedArrow");
    } else if (ending == u"Slash") {
        const QPointF slash = polar(length, theta - 0.65 * pi);
        addPolyline(linePath, {end + slash, end - slash}, false);
    }
}

QPainterPath cloudOutline(const QRectF &box, double radius)
{
    const QRectF inner = box.adjusted(radius, radius, -radius, -radius);
    QPainterPath path;
    if (!(radius > 0) || inner.width() <= 0 || inner.height() <= 0)
        return path;
    const QPointF corners[] = {inner.topLeft(), inner.topRight(), inner.bottomRight(), inner.bottomLeft()};
    path.moveTo(corners[0]);
    for (int side = 0; side < 4; ++side) {
        const QLineF edge(corners[side], corners[(side + 1) % 4]);
        // The count is rounded and the radius adapted so that whole half circles fill the edge: an
        // edge of 100 with radius 8 gets 6 bulges of radius 8.33. A short edge still gets one.
        const int count = std::max(1, int(std::lround(edge.length() / (2 * radius))));
        const QPointF step = (edge.p2() - edge.p1()) / count;
        const double r = edge.length() / count / 2;
        // Clockwise on the screen, the outside of the box lies to the left of each edge.
        for (int i = 0; i < count; ++i) {
            const QPointF centre = edge.p1() + step * (i + 0.5);
            // Each arc starts on the side of the edge's start and ends where the next begins, so
            // arcTo adds no visible joining line.
            path.arcTo(QRectF(centre - QPointF(r, r), QSizeF(2 * r, 2 * r)), edge.angle() + 180, -180);
        }
    }
    path.closeSubpath();
    return path;
}

} // namespace RZGraphicsUtil
