#pragma once

#include "model/imprints/RZCursorTable.h"

#include <QList>
#include <QRectF>
#include <array>
#include <variant>

// The cursor the pointer takes where nothing else is registered at the moment of a rebuild.
struct CurrentCursor
{
    bool operator==(const CurrentCursor &) const = default;
};
// A standard cursor, one of the editor's own, or the one showing now.
using CursorChoice = std::variant<Qt::CursorShape, RZCursorTable::Cursor, CurrentCursor>;

struct CursorRect
{
    QRectF rect;
    CursorChoice cursor;
    // The cursor is set as the pointer enters, not only when it moves inside.
    bool setOnMouseEntered = false;
};

// The cursor rectangles of one rebuild of the page view, in view coordinates: rectangles
// outside the visible area are dropped, and so is everything after the cap, so a page of many
// lines costs a bounded number of registrations. Widget-free; the view hands the list to Qt.
class CursorRects
{
public:
    // One more than the count the check allows: the check runs before the increment.
    static constexpr qsizetype kMaximumCount = 241;

    explicit CursorRects(const QRectF &visibleRect) : m_visibleRect(visibleRect) {}

    void discard() { m_rects.clear(); }
    void add(const QRectF &rect, const CursorChoice &cursor, bool setOnMouseEntered = false);
    // The 10 × 10 square centred on the point, set on entry; kept as handle `index` (0–3).
    void addCornerSelect(QPointF point, const CursorChoice &cursor, int index);
    // A horizontal edge (height 1) or vertical edge (width 1) as a 5-unit band that leaves
    // the corner squares free; kept as handle `index` (4–7).
    void addEdgeSelect(const QRectF &edge, const CursorChoice &cursor, int index);

    const QList<CursorRect> &rects() const { return m_rects; }
    QRectF visibleRect() const { return m_visibleRect; }
    // The handle rectangles registered by the last two calls, by index.
    const QRectF &handleRect(int index) const { return m_handles.at(index); }

private:
    QRectF m_visibleRect;
    QList<CursorRect> m_rects;
    std::array<QRectF, 8> m_handles{};
};
