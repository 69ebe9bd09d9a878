/*
 * Filters and stores the cursor rectangles of one rebuild; a handle's rectangle is kept for
 * handleRect() even when add() drops it from the list.
 */
#include "services/pageview/CursorRects.h"

void CursorRects::add(const QRectF &rect, const CursorChoice &cursor, bool setOnMouseEntered)
{
    if (m_rects.size() >= kMaximumCount || !rect.intersects(m_visibleRect))
        return;
    m_rects.append({rect, cursor, setOnMouseEntered});
}

void CursorRects::addCornerSelect(QPointF point, const CursorChoice &cursor, int index)
{
    const QRectF square(point.x() - 5, point.y() - 5, 10, 10);
    add(square, cursor, true);
    m_handles.at(index) = square;
}

void CursorRects::addEdgeSelect(const QRectF &edge, const CursorChoice &cursor, int index)
{
    // A horizontal edge at (10, 20), 100 wide, gives a band at (15, 18), 90 by 5.
    const QRectF band = edge.height() == 1 ? QRectF(edge.x() + 5, edge.y() - 2, edge.width() - 10, 5)
                                           : QRectF(edge.x() - 2, edge.y() + 5, 5, edge.height() - 10);
    add(band, cursor, true);
    m_handles.at(index) = band;
}
