#pragma once

#include "model/view/editing/ObjectSelection.h"
#include "model/view/editing/SnapEngine.h"

#include <QPointF>
#include <QRectF>
#include <QTransform>
#include <memory>
#include <optional>
#include <utility>

class PageViewContext;
class RZPDFImprint;
struct PointerEvent;

// Moving the selected page objects with the pointer (grid, Shift axis lock and guides; Option
// duplicates) or resizing them by the handle a press grabbed (Shift constrains, Option scales
// about the centre). Objects hold back re-rendering while dragged; the release fixes them and
// registers one undo step, named "FolvexMenuMove", "FolvexMenuDuplicate" or "FolvexMenuScale". A
// move whose selection left its page entirely lands on the page under the pointer. Main thread.
class MoveResizeTracker
{
public:
    enum class State { idle, armed, moving, resizing };

    MoveResizeTracker(ObjectSelection &selection, SnapEngine &snap) : m_selection(selection), m_snap(snap) { }

    State state() const { return m_state; }
    // The press selected something that a drag would move; `downMouse` in page space.
    void arm(QPointF downMouse);
    // The press grabbed a handle of `item`.
    void grabHandle(const std::shared_ptr<RZPDFImprint> &item, QPointF downMouse);
    // One drag step at `location`, page space of `page` (the first page in view). Ignored
    // while a selected object is locked.
    void drag(PageViewContext &context, qsizetype page, QPointF location, const PointerEvent &event);
    // The release over the page view: commits the move or resize. Answers the undo action name
    // registered, or none.
    std::optional<QString> release(PageViewContext &context, qsizetype page, const PointerEvent &event);
    // Forgets the press (after a release that registered nothing).
    void reset();

    // A scale by (sx, sy): with `proportional` uniform and never below 15 %; with
    // `constrain` (Shift) uniform when the factors are within a ratio of 2, else one axis only.
    static QTransform scaleWithFactors(double sx, double sy, bool constrain, bool proportional);
    // `rect` scaled by `scale` about the point `translation` moves to the origin.
    static QRectF rectScaledWith(const QRectF &rect, const QTransform &scale, const QTransform &translation);

private:
    void moveStep(PageViewContext &context, qsizetype page, QPointF location, const PointerEvent &event);
    void resizeStep(PageViewContext &context, QPointF location, const PointerEvent &event);
    void setDragType(qint32 type);
    // The edges of the grabbed handle (vertical, horizontal) that look for guides.
    std::pair<SnapGuides::Edge, SnapGuides::Edge> draggedEdges() const;
    QString commitMove(PageViewContext &context, qsizetype page, const PointerEvent &event);
    // The page the selection is over when it has left `page` entirely; `page` otherwise.
    qsizetype destinationPage(PageViewContext &context, qsizetype page, const PointerEvent &event) const;
    void moveSelectionToOtherPage(PageViewContext &context, qsizetype from, qsizetype to, bool copy);

    ObjectSelection &m_selection;
    SnapEngine &m_snap;
    State m_state = State::idle;
    QPointF m_downMouse;
    QPointF m_lastDragLocation;
    QTransform m_editTransform;
    bool m_optionDragging = false;
    std::shared_ptr<RZPDFImprint> m_controlPointItem;
    int m_controlPointIndex = -1;
    bool m_controlPointDragged = false;
    QPointF m_controlPointOrigin;
    std::optional<ObjectSelection::Positions> m_pastPositions;
};
