#pragma once

#include "services/pageview/CursorPolicy.h"

#include <QObject>
#include <QPointF>
#include <optional>

class FineSelectionTool;
class MouseDispatch;
class RZPDFDocDisplay;

// The pointer's cursor over the page view: the rectangles the cursor rules give for the current
// tool are rebuilt when something they depend on changes (the tool, the zoom, the part in sight,
// the selection, a press or release, a modifier key), at the next move of the pointer, which
// then only looks them up. Where rectangles overlap the smallest one holds: handles and links
// sit on larger areas. Main thread.
class PageViewCursors : public QObject
{
    Q_OBJECT
public:
    PageViewCursors(RZPDFDocDisplay &display, const MouseDispatch &dispatch, const FineSelectionTool &fine);

    // The rectangles are stale: rebuilt at the next move.
    void invalidate() { m_stale = true; }
    // How often the rectangles were built.
    int rebuildCount() const { return m_rebuilds; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void pointerMoved(QPointF viewPoint);
    void rebuild();
    CursorState state() const;
    // The page the rules follow: the one the tools work on while it is in sight, else the one
    // in the middle of the sight.
    qsizetype cursorPage() const;
    void show(const CursorChoice &choice);

    RZPDFDocDisplay &m_display;
    const MouseDispatch &m_dispatch;
    const FineSelectionTool &m_fine;
    CursorRects m_rects{QRectF()};
    std::optional<CursorChoice> m_shown;
    bool m_stale = true;
    bool m_preparingText = false;
    int m_rebuilds = 0;
};
