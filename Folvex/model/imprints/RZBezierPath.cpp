/*
 * Walks a path's element list in order to find its end point, map its points, or build the
 * QPainterPath that also gives its bounds.
 */
#include "model/imprints/RZBezierPath.h"

QPointF RZBezierPath::currentPoint() const
{
    QPointF subpathStart;
    QPointF current;
    for (const Element &element : m_elements) {
        // Tested first because a close has no point of its own. Move (5, 5), line (9, 5), close
        // ends at (5, 5).
        if (element.kind == Kind::Close) {
            current = subpathStart;
            continue;
        }
        current = element.endPoint();
        if (element.kind == Kind::Move)
            subpathStart = current;
    }
    return current;
}

void RZBezierPath::applyTransform(const QTransform &transform)
{
    for (Element &element : m_elements) {
        for (QPointF &point : element.points)
            point = transform.map(point);
    }
}

QRectF RZBezierPath::bounds() const
{
    return m_elements.isEmpty() ? QRectF() : painterPath().boundingRect();
}

QPainterPath RZBezierPath::painterPath() const
{
    // Only geometry is carried over; cap, join, width and the fill and stroke flags stay with the
    // RZBezierPath.
    QPainterPath path;
    for (const Element &element : m_elements) {
        switch (element.kind) {
        case Kind::Move:
            path.moveTo(element.points[0]);
            break;
        case Kind::Line:
            path.lineTo(element.points[0]);
            break;
        case Kind::Curve:
            path.cubicTo(element.points[0], element.points[1], element.points[2]);
            break;
        case Kind::Close:
            path.closeSubpath();
            break;
        }
    }
    return path;
}
