/*
 * Derives outlines, bounds, rotation and handle hits from a list of points, and edits that list in
 * place. Much of it relies on the point order: with four points, indexes 0 and 2 are opposite
 * corners and neighbours in the list share a side. Handle sizes are divided by the zoom, so zoom
 * must not be zero, and handles keep their size on screen.
 */
#include "model/imprints/RZControlPoints.h"

#include "model/imprints/RZGraphicsUtil.h"

#include <cmath>

namespace {

QRectF handleSquare(QPointF center, double side)
{
    return QRectF(center.x() - side / 2, center.y() - side / 2, side, side);
}

// Left and bottom edges in, right and top edges out.
bool halfOpenContains(const QRectF &rect, QPointF point)
{
    return point.x() >= rect.left() && point.x() < rect.right() && point.y() >= rect.top()
        && point.y() < rect.bottom();
}

qint64 hundredths(double v)
{
    return qint64((v + 0.005) * 100);
}

} // namespace

RZControlPoints RZControlPoints::rectangle(QPointF origin, QPointF corner, float degrees)
{
    RZControlPoints points({origin, QPointF(origin.x(), corner.y()), corner, QPointF(corner.x(), origin.y())});
    if (degrees != 0) {
        // QTransform applies the last call first: move the origin to zero, turn, move back. For
        // origin (10, 10), corner (20, 15) and 90 degrees, the point (20, 10) becomes (10, 20).
        QTransform turn;
        turn.translate(origin.x(), origin.y());
        turn.rotate(degrees);
        turn.translate(-origin.x(), -origin.y());
        points.transform(turn);
    }
    return points;
}

RZControlPoints RZControlPoints::defaultPoints()
{
    return RZControlPoints(QList<QPointF>(4, QPointF(0, 0)));
}

// True for an empty list as well.
bool RZControlPoints::isFinite() const
{
    return std::all_of(m_points.begin(), m_points.end(),
                       [](QPointF p) { return std::isfinite(p.x()) && std::isfinite(p.y()); });
}

QPainterPath RZControlPoints::boundsPath() const
{
    QPainterPath path;
    if (m_points.isEmpty())
        return path;
    path.moveTo(m_points.first());
    for (qsizetype i = 1; i < m_points.size(); ++i)
        path.lineTo(m_points.at(i));
    if (m_points.size() > 2)
        path.closeSubpath();
    return path;
}

QRectF RZControlPoints::drawnBounds() const
{
    if (m_points.isEmpty())
        return QRectF();
    double minX = m_points.first().x(), maxX = minX, minY = m_points.first().y(), maxY = minY;
    for (QPointF p : m_points) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    return QRectF(minX, minY, maxX - minX, maxY - minY);
}

RZControlPoints::Rotated RZControlPoints::boundsWithRotation() const
{
    if (m_points.size() != 4)
        return {drawnBounds(), 0};
    float angle = float(RZGraphicsUtil::angleDegreesOfLineSegment(m_points.at(0), m_points.at(3)));
    // Narrowing to float can round an angle just under 360 up to 360, which is the same direction
    // as 0.
    if (angle == 360)
        angle = 0;
    // Turning the diagonal back gives the unrotated size: for a 10 x 5 rectangle turned by 90
    // degrees it is (-5, 10) and maps to (10, 5). Being a difference of points, it needs no
    // translation.
    QTransform back;
    back.rotate(-angle);
    const QPointF size = back.map(m_points.at(2) - m_points.at(0));
    return {QRectF(m_points.at(0), QSizeF(double(float(size.x())), double(float(size.y())))), angle};
}

QPointF RZControlPoints::centerPoint() const
{
    if (m_points.isEmpty())
        return QPointF();
    return (m_points.at(0) + m_points.at(m_points.size() / 2)) * 0.5;
}

qsizetype RZControlPoints::indexOriginForControlPoint(qsizetype index) const
{
    const qsizetype n = m_points.size();
    // Half the list further on, wrapping round: of four points, 3 leads to 5 and so to 1; of two,
    // 1 leads to 0.
    const qsizetype origin = index + n / 2;
    return origin >= n ? origin - n : origin;
}

int RZControlPoints::controlPointIndexAt(QPointF point, float zoom) const
{
    const double side = 8.0 / zoom;
    for (qsizetype i = 0; i < m_points.size(); ++i) {
        if (halfOpenContains(handleSquare(m_points.at(i), side), point))
            return int(i);
    }
    return -1;
}

int RZControlPoints::controlSideIndexAt(QPointF point, float zoom) const
{
    const qsizetype n = m_points.size();
    if (n < 3)
        return -1;
    const double side = 8.0 / zoom;
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype j = i + 1 == n ? 0 : i + 1;
        QRectF band = handleSquare(m_points.at(i), side).united(handleSquare(m_points.at(j), side));
        // An upright or level side loses a handle's length at each end, leaving the corners to
        // controlPointIndexAt. At zoom 1 a side from (0, 0) to (0, 100) has a union from y = -4 to
        // 104 and a band from 4 to 96. A side no longer than a handle keeps no band to hit.
        if (std::abs(band.width() - side) <= 0.001)
            band.adjust(0, side, 0, -side);
        else if (std::abs(band.height() - side) <= 0.001)
            band.adjust(side, 0, -side, 0);
        if (halfOpenContains(band, point))
            return int(i);
    }
    return -1;
}

bool RZControlPoints::transform(const QTransform &transform)
{
    bool changed = false;
    for (QPointF &p : m_points) {
        const QPointF moved = transform.map(p);
        // Compared before p is overwritten. Once a change is found the comparisons stop, but the
        // remaining points are still mapped.
        changed = changed || hundredths(moved.x()) != hundredths(p.x()) || hundredths(moved.y()) != hundredths(p.y());
        p = moved;
    }
    return changed;
}

void RZControlPoints::translateViaControlPoint(qsizetype index, QSizeF offset)
{
    // Kept from before the move, because the neighbour is recognised by the coordinate it shared
    // with the old position.
    const QPointF old = m_points.at(index);
    m_points[index] += QPointF(offset.width(), offset.height());
    if (m_points.size() != 4)
        return;
    // j is the next point and k the previous one; whichever shares the old x follows sideways, the
    // other up or down. Dragging point 2 of (0, 0), (0, 5), (10, 5), (10, 0) by (2, 1) gives (0,
    // 0), (0, 6), (12, 6), (12, 0). If j shares neither coordinate, the dragged point moves alone.
    const qsizetype j = (index + 1) % 4;
    const qsizetype k = (j + 2) % 4;
    if (m_points.at(j).x() == double(float(old.x()))) {
        m_points[j].rx() += offset.width();
        m_points[k].ry() += offset.height();
    } else if (m_points.at(j).y() == double(float(old.y()))) {
        m_points[j].ry() += offset.height();
        m_points[k].rx() += offset.width();
    }
}

void RZControlPoints::roundToWholePoints()
{
    for (QPointF &p : m_points)
        p = QPointF(std::round(p.x()), std::round(p.y()));
}

QRectF RZControlPoints::rectExpandedForSelection(const QRectF &rect, float zoom)
{
    // At zoom 1 the shift is 3.5 and the growth 7.5, so the far edges move out by 4, half a point
    // more than the near ones.
    const float shift = 2.5f / zoom + 1.0f;
    const float growth = 5.0f / zoom + 2.5f;
    return QRectF(rect.x() - shift, rect.y() - shift, rect.width() + growth, rect.height() + growth);
}
