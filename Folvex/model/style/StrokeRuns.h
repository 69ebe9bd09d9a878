#pragma once

#include <QRectF>

class QPainter;
class QPainterPath;

// Drawing a part of a long free-hand stroke again: only the runs of its segments that come near
// the area, so that the newest segment of a stroke costs as much as that of a short one.
class StrokeRuns
{
public:
    // Strokes with the painter's pen the runs of the path's line segments that come within
    // `reach` of `area` (the pen's half width and more for its joins); a path with curves, or a
    // null area, is stroked whole.
    static void draw(QPainter &painter, const QPainterPath &path, double reach, const QRectF &area);
};
