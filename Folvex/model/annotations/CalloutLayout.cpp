/*
 * Computes a callout's geometry with plain functions over a list of points: a drag becomes a first
 * layout, handle moves and text size change it, and bounds and hit outlines are derived from it.
 * The editing functions take the list by value and return the changed copy, so the caller has to
 * store the result; a list shorter than six comes back unchanged. Fitting, bounds and hit outline
 * take the box from textRect, which reads just two opposite corners.
 */
#include "model/annotations/CalloutLayout.h"

#include "model/imprints/RZBezierShapes.h"

#include <QBPDFKit/annotations/QBPDFAnnotationCallout.h>

#include <cmath>

namespace CalloutLayout {

QList<QPointF> fromDrag(QPointF origin, QPointF corner)
{
    const double halfWidth = kBoxSize.width() / 2, halfHeight = kBoxSize.height() / 2;
    QPointF knee;
    // The longer side of the drag decides where the knee goes: beside the box for a mostly
    // horizontal drag, otherwise above or below it, ties included. From (0, 0) to (200, 50) the
    // box spans x 150 to 250 and the knee lands at (135, 50), 50 + 15 left of the centre.
    if (std::abs(corner.x() - origin.x()) > std::abs(corner.y() - origin.y())) {
        const double reach = halfWidth + kKneeGap;
        knee = QPointF(origin.x() < corner.x() - halfWidth ? corner.x() - reach : corner.x() + reach, corner.y());
    } else {
        const double reach = halfHeight + kKneeGap;
        knee = QPointF(corner.x(), origin.y() > corner.y() + halfHeight ? corner.y() + reach : corner.y() - reach);
    }
    return {corner + QPointF(-halfWidth, -halfHeight), corner + QPointF(-halfWidth, halfHeight),
            corner + QPointF(halfWidth, halfHeight), corner + QPointF(halfWidth, -halfHeight), knee, origin};
}

QList<QPointF> widened(const QList<QPointF> &corners)
{
    QList<QPointF> points = corners.mid(0, 4);
    // Missing corners become (0, 0), so that reading kTopLeft below is valid even for an empty
    // list.
    while (points.size() < 4)
        points.append(QPointF());
    points.append(points[kTopLeft]);
    points.append(points[kTopLeft]);
    return points;
}

QRectF textRect(const QList<QPointF> &points)
{
    if (points.size() < kCount)
        return {};
    return QRectF(points[kBottomLeft], points[kTopRight]).normalized();
}

QPointF leaderEnd(const QRectF &box, QPointF knee)
{
    return QBPDFAnnotationCallout::endPointFromTextRect(box, knee);
}

bool needsDefaultLayout(const QList<QPointF> &points)
{
    if (points.size() < kCount)
        return true;
    const double slack = kCollapsedSlack;
    // An upright box fresh from widened has its start on its own corner, so it counts as not laid
    // out.
    return textRect(points).adjusted(-slack, -slack, slack, slack).contains(points[kStart]);
}

QList<QPointF> withPointMoved(QList<QPointF> points, int index, QPointF to)
{
    if (points.size() < kCount || index < 0 || index >= kCount)
        return points;
    points[index] = to;
    // Each corner shares its x with one neighbour and its y with the other.
    static constexpr int sameX[4] = {kTopLeft, kBottomLeft, kBottomRight, kTopRight};
    static constexpr int sameY[4] = {kBottomRight, kTopRight, kTopLeft, kBottomLeft};
    // Moving the top-left corner passes its x to bottom-left and its y to top-right; the opposite
    // corner stays.
    if (index < 4) {
        points[sameX[index]].setX(to.x());
        points[sameY[index]].setY(to.y());
    }
    return points;
}

QList<QPointF> withEdgeMoved(QList<QPointF> points, int edge, QPointF to)
{
    if (points.size() < kCount)
        return points;
    switch (edge) {
    case 0:
        points[kBottomLeft].setX(to.x());
        points[kTopLeft].setX(to.x());
        break;
    case 1:
        points[kTopLeft].setY(to.y());
        points[kTopRight].setY(to.y());
        break;
    case 2:
        points[kTopRight].setX(to.x());
        points[kBottomRight].setX(to.x());
        break;
    case 3:
        points[kBottomRight].setY(to.y());
        points[kBottomLeft].setY(to.y());
        break;
    default:
        break;
    }
    return points;
}

QList<QPointF> fittedTo(QList<QPointF> points, QSizeF needed)
{
    if (points.size() < kCount)
        return points;
    const QRectF box = textRect(points);
    const double width = box.width() < 0.999 ? box.width() : needed.width();
    const double height = box.height() < 0.999 ? box.height() : std::max(box.height(), needed.height());
    // y points up here, so QRectF's bottom() is the box's upper edge. A box from (10, 20) to (110,
    // 44) that needs 80 × 40 keeps (10, 44) and reaches down to y = 4.
    const double left = box.left(), top = box.bottom();
    points[kBottomLeft] = QPointF(left, top - height);
    points[kTopLeft] = QPointF(left, top);
    points[kTopRight] = QPointF(left + width, top);
    points[kBottomRight] = QPointF(left + width, top - height);
    return points;
}

QRectF drawnBounds(const QList<QPointF> &points, double width, bool fromRichText)
{
    if (points.size() < kCount)
        return {};
    const QRectF box = textRect(points);
    const QPointF end = leaderEnd(box, points[kKnee]);
    QPainterPath leader(points[kStart]);
    leader.lineTo(points[kKnee]);
    leader.lineTo(end);
    // At width 1 the leader gets 11 on each side; the box is united afterwards and not grown.
    const double room = fromRichText ? 0 : 9 * width + 2;
    return leader.boundingRect().adjusted(-room, -room, room, room).united(box);
}

QPainterPath hitOutline(const QList<QPointF> &points, double width)
{
    QPainterPath outline;
    if (points.size() < kCount)
        return outline;
    const QRectF box = textRect(points);
    outline.addRect(box);
    // Widths under 4 share the stretch that width 4 gives, so the value does not jump; width 6
    // gives 3.
    const double stretch = width < 4 ? 2 : width / 2;
    const QPointF end = leaderEnd(box, points[kKnee]);
    outline.addPath(RZBezierShapes::bezierPathSelectingLine(points[kStart], points[kKnee], stretch).painterPath());
    outline.addPath(RZBezierShapes::bezierPathSelectingLine(points[kKnee], end, stretch).painterPath());
    return outline;
}

} // namespace CalloutLayout
