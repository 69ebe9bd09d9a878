/*
 * Strokes the selection marks with a painter that already carries the viewing scale, which is why
 * pen widths and handle sides are divided by it. Each function saves and restores the painter, so
 * its pen and brush do not leak into later drawing.
 */
#include "services/pageview/FineSelectionDrawing.h"

#include <QBPDFKit/geometry/GeometryHelpers.h>

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr double handleSide = 5;

QPen pen(const QColor &color, double width)
{
    QPen line(color);
    // Set as a floating-point width because scaled widths are fractions: 0.75 at scale 2 gives
    // 0.375.
    line.setWidthF(width);
    return line;
}

} // namespace

void FineSelectionDrawing::drawAllBounds(QPainter &painter, const QList<QRectF> &rects, double scale)
{
    QPainterPath path;
    for (const QRectF &rect : rects)
        path.addRect(rect);
    painter.save();
    painter.setPen(pen(QColor::fromRgbF(0.5, 0.5, 0.8, 0.6), 0.75 / scale));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

void FineSelectionDrawing::drawSelection(QPainter &painter, const QList<QRectF> &rects, double scale)
{
    painter.save();
    painter.setPen(pen(QColor::fromRgbF(0.5, 0.5, 0.9, 1.0), 1 / scale));
    for (const QRectF &rect : rects) {
        // Reset for each box, since the previous box's handles left a white brush that would cover
        // the content.
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect);
        QPainterPath handles;
        for (const QPointF &corner : qbpdf::corners(rect))
            handles.addRect(qbpdf::rectWithCenter(corner, handleSide / scale));
        painter.setBrush(Qt::white);
        painter.drawPath(handles);
    }
    painter.restore();
}

void FineSelectionDrawing::drawDraggingRect(QPainter &painter, const QRectF &rect, double scale)
{
    painter.save();
    painter.setPen(pen(QColor::fromRgbF(0.3, 0.3, 0.9, 0.8), 1 / scale));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect);
    painter.restore();
}
