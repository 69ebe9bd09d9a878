/*
 * Moves or resizes the selected objects while the mouse is dragged and registers the change for
 * undo at the release. A press sets the state through arm or grabHandle, drag changes the geometry
 * step by step, and release commits and returns to idle. A move adds its steps up in
 * m_editTransform, whose inverse leads back to the position at the press; a resize instead starts
 * each step from the positions saved at the first one. Content images change as outlines during
 * the drag and have their content changed at the release.
 */
#include "model/view/editing/MoveResizeTracker.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "model/view/editing/PageObjectEdits.h"
#include "model/view/editing/PageViewContext.h"
#include "model/view/editing/PointerEvent.h"

#include <QBPDFKit/support/UndoManager.h>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// What beingDragged tells the objects: nothing, moving, resizing.
constexpr qint32 kNotDragged = 0;
constexpr qint32 kMoving = 1;
constexpr qint32 kResizing = 3;
// A proportional resize never goes below this share of the size at the press.
constexpr double kSmallestProportionalScale = 0.15;

// The pointer's distance from the fixed point, divided by the grabbed corner's distance from it.
// With the origin at 100 and the corner at 200, a pointer at 250 gives 1.5 and one at 50 gives
// -0.5, a flip. A corner level with the origin would divide by zero, so 1 is used instead.
double scaleFactor(bool canScale, double newLoc, double constrainedDragOrigin, double newCorner, double dragOrigin)
{
    if (!canScale)
        return 1.0;
    const double divisor = newCorner == dragOrigin ? 1.0 : newCorner - dragOrigin;
    return (newLoc - constrainedDragOrigin) / divisor;
}

// Zero counts as positive, so a factor of 0 still yields +magnitude.
double withSign(double magnitude, double like)
{
    return like < 0 ? -magnitude : magnitude;
}

} // namespace

// An armed tracker has moved nothing yet; the first drag step makes it moving, and a release
// before that commits nothing.
void MoveResizeTracker::arm(QPointF downMouse)
{
    reset();
    m_state = State::armed;
    m_downMouse = m_lastDragLocation = downMouse;
}

// Which handle was grabbed is worked out at the first resize step. Until then m_pastPositions is
// empty, which is how release recognises a click on a handle without a drag.
void MoveResizeTracker::grabHandle(const std::shared_ptr<RZPDFImprint> &item, QPointF downMouse)
{
    reset();
    m_state = State::resizing;
    m_controlPointItem = item;
    m_downMouse = m_lastDragLocation = downMouse;
}

// Drops the tracker's own record; the objects' geometry stays as the last step left it. An index
// of -1 means the handle has not been looked up.
void MoveResizeTracker::reset()
{
    m_state = State::idle;
    m_editTransform = QTransform();
    m_optionDragging = false;
    m_controlPointItem.reset();
    m_controlPointIndex = -1;
    m_controlPointDragged = false;
    m_pastPositions.reset();
    m_snap.clearSnappedGuides();
}

void MoveResizeTracker::setDragType(qint32 type)
{
    for (const auto &item : m_selection.items())
        item->setDragType(type);
}

QTransform MoveResizeTracker::scaleWithFactors(double sx, double sy, bool constrain, bool proportional)
{
    if (proportional) {
        // The larger factor wins and the lower limit rules out a flip: 0.05 and 0.1 give 0.15,
        // while -2 and 0.5 give 0.5.
        const double f = std::max({sx, sy, kSmallestProportionalScale});
        return QTransform::fromScale(f, f);
    }
    if (!constrain)
        return QTransform::fromScale(sx, sy);
    const double ax = std::abs(sx);
    const double ay = std::abs(sy);
    // Factors within a ratio of two become equal in size and keep their signs: 1.5 and -1.2 give
    // 1.5 and -1.5. A zero sy counts as an infinite ratio, and a zero sx fails the first
    // comparison, so neither divides by zero.
    const double ratio = sy == 0 ? INFINITY : ax / ay;
    if (ratio > 0.5 && ratio < 2 && ay / ax > 0.5 && ay / ax < 2) {
        const double m = std::max(ax, ay);
        return QTransform::fromScale(withSign(m, sx), withSign(m, sy));
    }
    // Only the axis further from 1 scales (ties go to y).
    if (std::abs(ax - 1) > std::abs(ay - 1))
        return QTransform::fromScale(sx, withSign(1, sy));
    // For example, 1.1 and 2.5 are too far apart to be made equal, and y is further from 1, so the
    // result is 1 and 2.5.
    return QTransform::fromScale(withSign(1, sx), sy);
}

void MoveResizeTracker::drag(PageViewContext &context, qsizetype page, QPointF location, const PointerEvent &event)
{
    if (m_state == State::idle || !m_selection.hasSelection() || m_selection.containsLockedItem())
        return;
    const EditingSettings settings = context.settings();
    // The guides on show are erased before new ones are calculated, and the closest are drawn
    // after the step, so none from the previous position remain.
    m_snap.eraseShownGuides(context);
    m_snap.calculateGuidesForDraggedImprints(m_selection.items(), context, page);
    if (settings.snapToGrid)
        location = SnapEngine::gridSnap(location, settings.gridlineEvery);
    if (m_state == State::resizing) {
        resizeStep(context, location, event);
    } else {
        // This turns an armed press into a move, which the release checks for.
        setDragType(kMoving);
        m_state = State::moving;
        const bool wasOptionDragging = m_optionDragging;
        // Read at each step, so the user can change between moving and duplicating during the
        // drag; commitMove uses the value from the last step.
        m_optionDragging = event.modifiers.testFlag(settings.duplicateModifier);
        if (m_optionDragging != wasOptionDragging)
            context.setNeedsDisplay();
        moveStep(context, page, location, event);
    }
    m_snap.showClosestGuides(context, page);
}

void MoveResizeTracker::moveStep(PageViewContext &context, qsizetype page, QPointF location, const PointerEvent &event)
{
    const EditingSettings settings = context.settings();
    QPointF start = m_downMouse;
    QPointF last = m_lastDragLocation;
    // At the first step the last location is still the raw press point, so it is snapped too. With
    // a grid of 10, a last point of 14 becoming 10 and a location of 20 give a step of 10, not 6.
    if (settings.snapToGrid) {
        start = SnapEngine::gridSnap(start, settings.gridlineEvery);
        last = SnapEngine::gridSnap(last, settings.gridlineEvery);
    }
    // Shift measures from the press point, not the last step, so the axis follows the drag as a
    // whole.
    SnapEngine::AxisLock lock{location};
    if (event.shift())
        lock = SnapEngine::constrainToAxis(location, start);
    location = lock.point;
    // Command inverts "Snap to Guides"; the grid turns the guides off.
    const bool useGuides = event.command() != settings.snapToGuides && !settings.snapToGrid && m_snap.hasGuides();
    // The step from the last location, which the guides may then alter. The axes held by Shift are
    // passed along so the guides can take them into account.
    QPointF d = location - last;
    if (useGuides)
        d = m_snap.guideTranslation(m_selection.selectionBoundsRectanglePrecise(), location, d, lock.xLocked,
                                    lock.yLocked);
    else
        m_snap.clearSnappedGuides();
    const QTransform t = QTransform::fromTranslate(d.x(), d.y());
    // Collects every step as applied, guide corrections included. Its inverse can therefore put
    // the objects back exactly, which commitMove and moveSelectionToOtherPage depend on.
    m_editTransform *= t;
    // Marked before and after the geometry changes, so both the area left and the area entered are
    // redrawn.
    m_selection.selectionNeedsDisplay(context, page);
    for (const auto &item : m_selection.items())
        item->geometry().transform(t);
    m_selection.selectionNeedsDisplay(context, page);
    m_lastDragLocation = location;
}

void MoveResizeTracker::resizeStep(PageViewContext &context, QPointF location, const PointerEvent &event)
{
    const auto &item = m_controlPointItem;
    const float zoom = context.scale();
    const qsizetype page = context.firstPageInView();
    // Looked up once, at the press point, with control points tried before sides. The same index
    // can mean a corner or a side, and m_controlPointDragged tells them apart. With neither there,
    // the step changes nothing.
    if (m_controlPointIndex == -1) {
        m_controlPointIndex = item->geometry().controlPointIndexAt(m_downMouse, zoom);
        m_controlPointDragged = m_controlPointIndex != -1;
        if (!m_controlPointDragged)
            m_controlPointIndex = item->geometry().controlSideIndexAt(m_downMouse, zoom);
        if (m_controlPointIndex == -1)
            return;
        m_controlPointOrigin = item->geometry().originForControlPoint(m_controlPointIndex);
    }
    setDragType(kResizing);
    m_selection.selectionNeedsDisplay(context, page);
    // Putting the press positions back first keeps the factors relative to the original size
    // instead of multiplying from step to step. It has to precede the measurements below, which
    // read the grabbed object's geometry.
    if (m_pastPositions)
        m_selection.setPositionsOfSelection(*m_pastPositions);
    else
        m_pastPositions = m_selection.positionsOfSelection();

    // Measured in the grabbed object's unrotated frame.
    const auto rotated = item->geometry().boundsWithRotation();
    const QPointF o = rotated.rect.topLeft();
    // Turns by the negative angle about the rectangle's top left. With that point at (0, 0) and an
    // angle of 90, (0, 10) maps to (10, 0), so width and height can be measured along x and y.
    const QTransform r = QTransform::fromTranslate(-o.x(), -o.y()) * QTransform().rotate(-rotated.angle)
        * QTransform::fromTranslate(o.x(), o.y());
    const RZControlPoints &points = item->geometry().controlPoints();
    // Held to the last control point there is, in case the index lies beyond it.
    const qsizetype index = std::min<qsizetype>(m_controlPointIndex, points.count() - 1);
    QPointF newLoc = r.map(location);
    const QPointF corner = r.map(points.at(index));
    QPointF dragOrigin = r.map(points.at(points.indexOriginForControlPoint(index)));
    QPointF anchor = m_controlPointOrigin;
    // A corner scales both axes. A side scales one: sides 0 and 2, left and right, scale x, and
    // sides 1 and 3 scale y; the other factor stays 1.
    const bool scalesX = m_controlPointDragged || index % 2 == 0;
    const bool scalesY = m_controlPointDragged || index % 2 == 1;
    // With Option the centre of the selection is the fixed point. For a corner at 200 and a centre
    // at 150, a pointer at 175 gives a factor of 0.5.
    if (event.option()) {
        anchor = m_selection.centerPointOfSelection();
        dragOrigin = r.map(anchor);
    }
    const EditingSettings settings = context.settings();
    // The snapped origin is used for the pointer's distance and the true one for the original
    // size. With an origin of 3 snapped to 0, a corner at 53 and a pointer snapped to 60, the
    // factor is 60 / 50 = 1.2, and a width of 50 becomes 60, a whole number of grid steps.
    QPointF constrainedOrigin = dragOrigin;
    if (settings.snapToGrid) {
        newLoc = SnapEngine::gridSnap(newLoc, settings.gridlineEvery);
        constrainedOrigin = SnapEngine::gridSnap(dragOrigin, settings.gridlineEvery);
    }
    double sx = scaleFactor(scalesX, newLoc.x(), constrainedOrigin.x(), corner.x(), dragOrigin.x());
    double sy = scaleFactor(scalesY, newLoc.y(), constrainedOrigin.y(), corner.y(), dragOrigin.y());
    // One object that has to keep its proportions makes the whole selection scale evenly.
    const bool proportional = std::any_of(m_selection.items().cbegin(), m_selection.items().cend(),
                                          [](const auto &i) { return i->capabilities().shouldResizeProportionally; });
    QTransform s = scaleWithFactors(sx, sy, event.shift(), proportional);
    const QTransform t = QTransform::fromTranslate(-anchor.x(), -anchor.y());
    // Command inverts "Snap to Guides"; the grid turns the guides off.
    const bool useGuides = event.command() != settings.snapToGuides && !settings.snapToGrid && m_snap.hasGuides();
    // The guides are sought where the first factors would put the edges, and the factors are then
    // worked out again. With the origin at 100 and the corner at 200, a pointer at 195 gives 0.95;
    // a guide offset of 5 moves it to 200 and the factor to 1.
    const auto [verticalEdge, horizontalEdge] = draggedEdges();
    const SnapEngine::EdgeGuides guides =
        m_snap.guidesForEdges(rectScaledWith(rotated.rect, s, t), verticalEdge, horizontalEdge);
    QPointF guideShift;
    if (!useGuides) {
        m_snap.clearSnappedGuides();
    } else if (guides.vertical || guides.horizontal) {
        // The dragged edge lands on the guide: the pointer is moved by what moves the edge.
        guideShift = {guides.vertical ? guides.vertical->offset : 0, guides.horizontal ? guides.horizontal->offset : 0};
        if (guides.vertical) {
            newLoc.rx() += guides.vertical->offset;
            sx = scaleFactor(scalesX, newLoc.x(), constrainedOrigin.x(), corner.x(), dragOrigin.x());
        }
        if (guides.horizontal) {
            newLoc.ry() += guides.horizontal->offset;
            sy = scaleFactor(scalesY, newLoc.y(), constrainedOrigin.y(), corner.y(), dragOrigin.y());
        }
        s = scaleWithFactors(sx, sy, event.shift(), proportional);
    }
    // A line's or a path's grabbed point goes where the pointer is, moved onto the guides.
    const QTransform back = r.inverted();
    // Subtracting the mapped zero point removes the translation from the inverse, so the guide
    // offset is rotated back into page space but not displaced.
    const QPointF handlePoint = location + back.map(guideShift) - back.map(QPointF());
    for (const auto &selected : m_selection.items()) {
        // An object that cannot be resized stays at the press position restored above.
        if (!selected->capabilities().canResize)
            continue;
        // Just the grabbed object has its point moved, and only with two points or at least five.
        // With other counts, when a side is dragged, and for the rest of the selection, the whole
        // shape is scaled about the anchor.
        const qsizetype n = selected->geometry().nControlPoints();
        if (selected == item && m_controlPointDragged && (n == 2 || n >= 5))
            selected->geometry().setControlPointToPoint(handlePoint, m_controlPointIndex);
        else
            selected->geometry().scaleAroundTranslation(t, s);
    }
    // Replaced rather than added to, since each step is measured from the press.
    m_editTransform = s;
    m_selection.selectionNeedsDisplay(context, page);
}

// The translation takes the anchor to the origin. Doubling a 20 by 20 rectangle at (10, 10) about
// (30, 30) puts it at (-10, -10) with a size of 40 by 40. A negative factor gives a negative width
// or height.
QRectF MoveResizeTracker::rectScaledWith(const QRectF &rect, const QTransform &scale, const QTransform &translation)
{
    // About the anchor: there, then scaled, then back; the size only scales.
    const QTransform m = translation * scale * translation.inverted();
    const QPointF origin = m.map(rect.topLeft());
    return {origin, QSizeF(rect.width() * scale.m11(), rect.height() * scale.m22())};
}

std::pair<SnapGuides::Edge, SnapGuides::Edge> MoveResizeTracker::draggedEdges() const
{
    using Edge = SnapGuides::Edge;
    // The pair holds the vertical edge first and the horizontal one second. Corner 0 is low in
    // both, 1 is low in x and high in y, 2 is high in both, and 3 is high in x and low in y.
    const int i = m_controlPointIndex;
    if (m_controlPointDragged)
        return {i == 0 || i == 1 ? Edge::low : Edge::high, i == 0 || i == 3 ? Edge::low : Edge::high};
    // Side i runs from control point i to the next: 0 the left side, 1 the top, 2 the right, 3 the bottom.
    switch (i) {
    case 0:
        return {Edge::low, Edge::all};
    case 1:
        return {Edge::all, Edge::high};
    case 2:
        return {Edge::high, Edge::all};
    default:
        return {Edge::all, Edge::low};
    }
}

std::optional<QString> MoveResizeTracker::release(PageViewContext &context, qsizetype page, const PointerEvent &event)
{
    setDragType(kNotDragged);
    std::optional<QString> name;
    qbpdf::UndoManager &undo = context.undoManager();
    if (m_state == State::moving) {
        name = commitMove(context, page, event);
    } else if (m_state == State::resizing && m_pastPositions) {
        // Taken before the loop, which sets content images back to their old box. Both position
        // lists run parallel to the selection's items, so the selection must not change between
        // the first step and here.
        const ObjectSelection::Positions after = m_selection.positionsOfSelection();
        for (qsizetype i = 0; i < m_selection.items().size(); ++i) {
            const auto &item = m_selection.items().at(i);
            if (!PageObjectEdits::isContentImage(*item)) {
                item->geometry().fixTransform();
                continue;
            }
            // A content image was resized as an outline only: its content takes the new box
            // now, from the box it had at the press.
            item->geometry().setControlPoints(m_pastPositions->at(i));
            PageObjectEdits::reshape(item, after.at(i));
        }
        PageObjectEdits::registerReposition(undo, m_selection.items(), *m_pastPositions, after);
        name = u"FolvexMenuScale"_s;
    }
    // A release without a completed move or resize has no name, so the document is not marked as
    // edited.
    if (name) {
        undo.setActionName(*name);
        if (const auto document = context.document())
            document->setDocumentEdited(true);
        m_selection.selectionNeedsDisplay(context, context.firstPageInView());
    }
    // Comes after the commit, which still needs m_editTransform, m_optionDragging and the saved
    // positions.
    reset();
    return name;
}

// The selection stays on its page while any part of its width still overlaps it, even with the
// pointer over another page. Without an overlap, or without the page, the page under the pointer
// at the release is taken.
qsizetype MoveResizeTracker::destinationPage(PageViewContext &context, qsizetype page, const PointerEvent &event) const
{
    const auto onPage = context.page(page);
    const QRectF overlap = onPage ? m_selection.selectionBoundsRectangle(context.scale()).intersected(onPage->bounds())
                                  : QRectF();
    if (overlap.width() > 0)
        return page;
    return context.pageAtViewPoint(event.viewPoint);
}

QString MoveResizeTracker::commitMove(PageViewContext &context, qsizetype page, const PointerEvent &event)
{
    qbpdf::UndoManager &undo = context.undoManager();
    // Determined while the objects are still where they were dragged, since the overlap is
    // measured from their current bounds.
    const qsizetype destination = destinationPage(context, page, event);
    const QString name = m_optionDragging ? u"FolvexMenuDuplicate"_s : u"FolvexMenuMove"_s;
    if (destination != page) {
        moveSelectionToOtherPage(context, page, destination, m_optionDragging);
        return name;
    }
    if (!m_optionDragging) {
        m_selection.selectionNeedsDisplay(context, page);
        // A content image is first taken back to its press position, so that moveBy applies the
        // move once and not on top of the outline's.
        const QTransform back = m_editTransform.inverted();
        for (const auto &item : m_selection.items()) {
            // A content image followed the pointer as an outline only: the content moves now.
            if (PageObjectEdits::isContentImage(*item)) {
                item->geometry().transform(back);
                PageObjectEdits::moveBy(item, m_editTransform);
            } else {
                item->geometry().fixTransform();
            }
        }
        PageObjectEdits::registerTransform(undo, m_editTransform, m_selection.items());
        return name;
    }
    // The originals return to where the press found them and the copies take the dragged position.
    // Walking the page's list instead of the selection gives the copies the page's order.
    const QTransform back = m_editTransform.inverted();
    ObjectSelection::Items copies;
    for (const auto &item : *context.page(page)->imprints()) {
        if (!m_selection.contains(item))
            continue;
        item->geometry().transform(back);
        auto copy = PageObjectEdits::copyOf(item);
        copy->geometry().transform(m_editTransform);
        copy->geometry().fixTransform();
        copies.append(copy);
    }
    m_selection.selectionNeedsDisplay(context, page);
    PageObjectEdits::addItems(undo, context.page(page), copies, &m_selection);
    return name;
}

void MoveResizeTracker::moveSelectionToOtherPage(PageViewContext &context, qsizetype from, qsizetype to, bool copy)
{
    qbpdf::UndoManager &undo = context.undoManager();
    // Taken back first, so that what is copied, and for a move deleted, is each object as it was
    // at the press.
    const QTransform back = m_editTransform.inverted();
    for (const auto &item : m_selection.items())
        item->geometry().transform(back);
    // Page space of the old page becomes that of the new one, after the drag.
    const QPointF shift = context.viewRectForPage(from).topLeft() - context.viewRectForPage(to).topLeft();
    // The product applies the drag first and the shift between the pages second.
    const QTransform edit = m_editTransform * QTransform::fromTranslate(shift.x(), shift.y());
    // The copies are made before the originals are deleted, because the page's list is what they
    // are collected from.
    ObjectSelection::Items moved;
    for (const auto &item : *context.page(from)->imprints())
        if (m_selection.contains(item))
            moved.append(PageObjectEdits::copyOf(item));
    // A move deletes on one page and adds on another, and the group makes both one undo step. A
    // duplicate only adds and needs no group.
    if (!copy) {
        undo.beginUndoGrouping();
        PageObjectEdits::deleteItems(undo, m_selection.items(), &m_selection);
    }
    for (const auto &item : moved) {
        item->geometry().transform(edit);
        item->geometry().fixTransform();
    }
    // The new page comes into view before release marks the selection for redrawing, as that call
    // uses the first page in view.
    context.setFirstPageInView(to);
    PageObjectEdits::addItems(undo, context.page(to), moved, &m_selection);
    if (!copy)
        undo.endUndoGrouping();
}
