#pragma once

#include "model/view/editing/PointerEvent.h"
#include "services/pageview/FineSelectionTool.h"
#include "ui/editing/DocDisplayContext.h"
#include "ui/editing/ScribbleSampling.h"

#include <QObject>
#include <QPointF>
#include <memory>
#include <optional>

class MouseDispatch;
class PageViewContextMenu;
class QActionGroup;
class QMouseEvent;
class RZPDFDocDisplay;
class SelectionOverlay;

// Puts the mouse tools into a page view: its mouse events become presses, drags and releases of
// the mouse dispatch (or of the fine selection, with that tool), the selection is drawn over the
// pages, and until the menus exist the view carries the undo, redo and delete keys and one
// action per tool, and the context menu. It also gives the view its cursors, annotation tool tips, keyboard focus on
// form fields, word look-up and accessible interface. Owned by the view. Main thread.
class PageViewEditing : public QObject
{
    Q_OBJECT
public:
    explicit PageViewEditing(RZPDFDocDisplay &display);
    ~PageViewEditing() override;

    MouseDispatch &dispatch() { return *m_dispatch; }
    QActionGroup *tools() const { return m_tools; }
    PageViewContextMenu &contextMenu() const { return *m_contextMenu; }

private:
    bool handle(QMouseEvent *event, QPointF viewPoint);
    bool handleFine(QMouseEvent *event, QPointF viewPoint);
    PointerEvent pointerEvent(QMouseEvent *event, QPointF viewPoint) const;
    void autoscroll(QPointF viewportPoint);
    void addUndoActions();
    void addToolActions();
    void addDeleteAction();

    RZPDFDocDisplay &m_display;
    DocDisplayContext m_context;
    std::unique_ptr<MouseDispatch> m_dispatch;
    FineSelectionTool m_fine;
    SelectionOverlay *m_overlay;
    QActionGroup *m_tools;
    PageViewContextMenu *m_contextMenu;
    int m_clickCount = 0;
    std::optional<ScribbleSampling> m_scribbleSampling;
};
