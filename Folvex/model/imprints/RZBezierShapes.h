#pragma once

#include "model/imprints/RZBezierPath.h"

// Shape constructions and polygon edits over stroke paths, as pure functions. Coordinates are
// page points.
namespace RZBezierShapes {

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

} // namespace RZBezierShapes
