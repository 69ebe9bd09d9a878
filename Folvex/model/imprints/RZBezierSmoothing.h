#pragma once

#include "model/imprints/RZBezierPath.h"

// Smoothing of free-hand strokes: a polyline of pointer positions becomes a short chain of cubic
// curves passing within 2 points of every position (Schneider's fitting of digitized curves:
// chord-length parameters, least-squares inner control points along fixed end tangents,
// Newton-Raphson reparameterisation, splitting at the worst point).
namespace RZBezierSmoothing {

// Squared distance a fitted curve may keep from the points it replaces.
inline constexpr double kFitError = 4.0;

// One move and curves through the receiver's move and line points, in order (curves and closes
// are not kept). Repeated and non-finite points are dropped first, so nothing non-finite comes
// out; a path of one distinct point gives a circle of diameter 0.1 around it, a path without
// points an empty path.
RZBezierPath smoothPath(const RZBezierPath &path);

// Appends the curve start, c1, c2, end to `path`, moving to the start first when it is empty.
void drawBezierCurve(RZBezierPath &path, const std::array<QPointF, 4> &curve);

} // namespace RZBezierSmoothing
