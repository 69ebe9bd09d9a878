#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <optional>

// Plane geometry on points and segments in double precision, and the decorated ends of PDF
// line annotations as paths. Plain functions; no state. Directions are counterclockwise degrees
// in (0, 360] with y up: 90 up, 180 left, 270 down, 360 for +x and for coincident points.
namespace RZGraphicsUtil {

double squaredDistance(QPointF from, QPointF to);
double distance(QPointF from, QPointF to);
QPointF midPointBetween(QPointF p, QPointF q);
// Distance from `point` to the infinite line through `from` and `to`.
double distanceToLine(QPointF from, QPointF to, QPointF point);
double angleDegreesOfLineSegment(QPointF from, QPointF to);

// Where the lines of segments p0p1 and p2p3 cross, each coordinate cut to three decimals, and
// whether the crossing lies on both segments (within 0.001); none for parallel lines.
struct Intersection
{
    QPointF point;
    bool onBothSegments = false;
};
std::optional<Intersection> intersectionOfLine(QPointF p0, QPointF p1, QPointF p2, QPointF p3);
// The infinite lines through p0p1 and p2p3 coincide (within 0.01).
bool coincidentLinesDrawnOut(QPointF p0, QPointF p1, QPointF p2, QPointF p3);

// The largest rectangle of the size's proportions, centred, that stays inside the size when
// turned by `radians`.
QSizeF largestCenteredRectSize(QSizeF size, float radians);
// Equal to a thousandth, coordinate by coordinate (halves away from zero).
bool pointApproxEqual(QPointF a, QPointF b);

// The decoration `ending` ("Circle", "Diamond", "Square", "Butt", "OpenArrow", "ClosedArrow",
// "ROpenArrow", "RClosedArrow", "Slash") at `end` of a line running to `other`: closed shapes go
// into `fillPath`, strokes into `linePath`; any other name adds nothing.
void drawLineEnd(const QString &ending, QPainterPath &fillPath, double lump, double arrowFactor, QPointF end,
                 QPointF other, QPainterPath &linePath);

// A cloudy outline of `box` in a y-down frame: half circles of about `radius` bulging outwards
// along each edge of the box inset by `radius`, so that the bulges just reach the box.
QPainterPath cloudOutline(const QRectF &box, double radius);

} // namespace RZGraphicsUtil
