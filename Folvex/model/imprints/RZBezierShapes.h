#pragma once

#include "model/imprints/RZBezierPath.h"

// Shape constructions and polygon edits over stroke paths, as pure functions. Coordinates are
// page points.
namespace RZBezierShapes {

// The closed outline of `rect`, from its top left corner through its top right.
RZBezierPath bezierPathWithRect(const QRectF &rect);
// The built-in shapes, in the library's order, each drawn in the box (0, 0, 72, 72).
enum class BuiltIn { rectangle, oval, line, roundedRectangle };
inline constexpr int kBuiltInCount = 4;
RZBezierPath builtInShape(BuiltIn shape);
// The closed oval inscribed in `rect`: four quarter arcs from the right end of its middle line.
RZBezierPath bezierPathWithOvalInRect(const QRectF &rect);
// A rectangle with quarter-circle corners of `radius`.
RZBezierPath bezierPathWithRoundRectInRect(const QRectF &rect, double radius);
// The closed four-corner outline a straight segment is selected by: `stretch` + 1 (truncated)
// out on each side, its short sides vertical for mostly horizontal segments and horizontal for
// mostly vertical ones.
RZBezierPath bezierPathSelectingLine(QPointF from, QPointF to, double stretch);
// Appends `point` to a polyline: a move on an empty path, else a line unless the path already
// ends there.
void addPoint(RZBezierPath &path, QPointF point);
// A copy of moves, lines and closes (curves are dropped), the last element's point replaced by
// `point` when that element is a move or line.
RZBezierPath replacingLastPointWith(const RZBezierPath &path, QPointF point);
// A copy of moves, lines and closes of all but the last element, closed.
RZBezierPath removeLastAndClosePath(const RZBezierPath &path);
// The point of element 0; the path must not be empty.
QPointF firstPoint(const RZBezierPath &path);
// The closed outline of puffs around `rect`, each bulging out by `border`, the corners quarter
// puffs of 1.5 × `border`. A rectangle without room for a puff on an edge has none there.
RZBezierPath bezierCloudWithRect(const QRectF &rect, double border);
// Appends to a path that has a current point a zigzag towards `target`: straight teeth of half
// `length` each, every other one reaching `depth` to the right of the line, until the target is
// reached or just passed (at most 100,000 teeth).
void squiggleToPoint(RZBezierPath &path, QPointF target, double length, double depth);

} // namespace RZBezierShapes
