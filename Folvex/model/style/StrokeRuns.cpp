#include "model/style/StrokeRuns.h"

#include <QPainter>
#include <QPainterPath>

namespace {

bool hasCurves(const QPainterPath &path)
{
    for (int i = 0; i < path.elementCount(); ++i)
        if (path.elementAt(i).isCurveTo())
            return true;
    return false;
}

// Lines across or down have no area: each box is given some.
QRectF box(const QRectF &rect)
{
    return rect.normalized().adjusted(-0.5, -0.5, 0.5, 0.5);
}

} // namespace

void StrokeRuns::draw(QPainter &painter, const QPainterPath &path, double reach, const QRectF &area)
{
    if (area.isNull() || hasCurves(path)) {
        painter.drawPath(path);
        return;
    }
    const QRectF near = area.adjusted(-reach, -reach, reach, reach);
    if (!box(path.controlPointRect()).intersects(near))
        return;
    QPainterPath run;
    for (int i = 1; i < path.elementCount(); ++i) {
        const QPointF from = path.elementAt(i - 1);
        const QPointF to = path.elementAt(i);
        // A move starts another subpath: no segment joins it to the one before.
        if (!path.elementAt(i).isMoveTo() && box(QRectF(from, to)).intersects(near)) {
            if (run.isEmpty())
                run.moveTo(from);
            run.lineTo(to);
        } else if (!run.isEmpty()) {
            painter.drawPath(run);
            run.clear();
        }
    }
    if (!run.isEmpty())
        painter.drawPath(run);
}
