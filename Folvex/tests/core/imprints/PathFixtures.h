#pragma once

#include "model/imprints/RZBezierPath.h"

namespace PathFixtures {

// A straight path from one point to another, the smallest stroke a test can draw.
inline RZBezierPath segment(QPointF from, QPointF to)
{
    RZBezierPath path;
    path.moveTo(from);
    path.lineTo(to);
    return path;
}

} // namespace PathFixtures
