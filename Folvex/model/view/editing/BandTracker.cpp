/*
 * Turns pointer presses, drags and releases into changes of a selection rectangle, a measurement,
 * the scroll position or the zoom. grab records in m_grabbedHandle what the press took hold of,
 * and each drag step then serves the grabbed rectangle first, else a running measurement, else a
 * new or growing band. The hand tool works apart from these on window points and leaves its
 * rectangle in m_zoomRect from drag to release. endPress clears both the grab and that rectangle,
 * so it has to come after handRelease has read it.
 */
#include "model/view/editing/BandTracker.h"

#include "model/view/editing/PageViewContext.h"
#include "model/view/editing/PointerEvent.h"
#include "model/view/editing/SnapEngine.h"

#include <algorithm>
#include <cmath>

namespace {

// Handles are squares of this many screen points.
constexpr float kHandleSize = 8;
// An Option click of the hand tool moves less than this in window points.
constexpr double kClickReach = 10.0;
// Negative, so it cannot collide with the handle numbers 0 to 7 that share m_grabbedHandle.
constexpr int kInside = -1;

QRectF spanned(QPointF a, QPointF b)
{
    // Sizes come out non-negative whichever way the pointer went: (10, 20) to (4, 50) gives x 4, y
    // 20, width 6, height 30.
    return {std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(a.x() - b.x()), std::abs(a.y() - b.y())};
}

// The edges count as inside, so even a rectangle without width or height holds the points that lie
// on it.
bool holds(const QRectF &r, QPointF p)
{
    return p.x() >= r.x() && p.x() <= r.x() + r.width() && p.y() >= r.y() && p.y() <= r.y() + r.height();
}

// Moves the low edge of one axis by d (origin += d, size -= d), only while the size stays positive.
void moveLowEdge(double &origin, double &size, double d)
{
    // Origin and size change together, so the opposite edge stays put: at size 10 a d of 4 leaves
    // 6, while a d of 10 changes nothing.
    if (size - d > 0) {
        origin += d;
        size -= d;
    }
}

void moveHighEdge(double &size, double d)
{
    if (size + d > 0)
        size += d;
}

} // namespace

void BandTracker::setHasSelectionRect(PageViewContext &context, bool has)
{
    // m_selectionRect keeps its value when the flag goes off; selectionRect() hides it from then
    // on.
    if (m_hasSelectionRect && !has)
        context.setNeedsDisplay();
    m_hasSelectionRect = has;
}

bool BandTracker::moveSelectionRect(PageViewContext &context, QPointF delta)
{
    if (!m_hasSelectionRect)
        return false;
    m_selectionRect.translate(delta);
    context.setNeedsDisplay();
    return true;
}

QRectF BandTracker::handleRect(const QRectF &r, int handle, float zoom)
{
    // Divided by the zoom to look equally large on screen: 8 page units at zoom 1, 4 at zoom 2.
    const double s = kHandleSize / zoom;
    const QPointF corners[] = {r.topLeft(), {r.x() + r.width(), r.y() + r.height()}, {r.x() + r.width(), r.y()},
                               {r.x(), r.y() + r.height()}};
    if (handle < 4)
        return {corners[handle].x() - s / 2, corners[handle].y() - s / 2, s, s};
    // Edges between the corner handles.
    const bool horizontal = handle < 6;
    const double at = handle == 4 ? r.y() : handle == 5 ? r.y() + r.height() : handle == 6 ? r.x() : r.x() + r.width();
    // The strip fills the gap between two corner squares: a width of 30 with s = 8 leaves 22. A
    // side shorter than s gives length 0, not a negative one.
    if (horizontal)
        return {r.x() + s / 2, at - s / 2, std::max(0.0, r.width() - s), s};
    return {at - s / 2, r.y() + s / 2, s, std::max(0.0, r.height() - s)};
}

bool BandTracker::grab(PageViewContext &context, QPointF point, const QRectF &clip, bool hasObjectSelection)
{
    m_grabbedHandle.reset();
    if (m_hasSelectionRect && holds(clip, point))
        m_grabbedHandle = kInside;
    // Tested after the inside and overriding it, because handles straddle the border and lie
    // partly within the rectangle. The lowest matching number wins, so corners go before edges.
    if (m_hasSelectionRect) {
        for (int handle = 0; handle < 8; ++handle) {
            if (holds(handleRect(m_selectionRect, handle, context.scale()), point)) {
                m_grabbedHandle = handle;
                break;
            }
        }
    }
    if (!m_grabbedHandle && !hasObjectSelection)
        setHasSelectionRect(context, false);
    return m_grabbedHandle.has_value();
}

// Needs a value in m_grabbedHandle, which drag checks first. The movement is added to the present
// rectangle, so lastMouse must be the previous step's point, not the press point.
void BandTracker::updateSelectionRectangle(QPointF location, QPointF lastMouse)
{
    const double dx = float(location.x() - lastMouse.x());
    const double dy = float(location.y() - lastMouse.y());
    double x = m_selectionRect.x(), y = m_selectionRect.y(), w = m_selectionRect.width(), h = m_selectionRect.height();
    switch (*m_grabbedHandle) {
    case kInside:
        x += dx;
        y += dy;
        break;
    // A corner treats its two axes separately: when one has reached its smallest size, the other
    // still follows the pointer.
    case 0:
        moveLowEdge(x, w, dx);
        moveLowEdge(y, h, dy);
        break;
    case 1:
        moveHighEdge(w, dx);
        moveHighEdge(h, dy);
        break;
    case 2:
        moveHighEdge(w, dx);
        moveLowEdge(y, h, dy);
        break;
    case 3:
        moveHighEdge(h, dy);
        moveLowEdge(x, w, dx);
        break;
    case 4:
        moveLowEdge(y, h, dy);
        break;
    case 5:
        moveHighEdge(h, dy);
        break;
    case 6:
        moveLowEdge(x, w, dx);
        break;
    case 7:
        moveHighEdge(w, dx);
        break;
    default:
        return;
    }
    m_selectionRect = {x, y, w, h};
}

void BandTracker::drag(PageViewContext &context, QPointF location, QPointF lastMouse, const PointerEvent &event,
                       bool mayStartBand, bool keepRect)
{
    if (m_grabbedHandle) {
        updateSelectionRectangle(location, lastMouse);
        context.setNeedsDisplay();
        return;
    }
    if (m_measurement) {
        // The current point, so that the release measures where the pointer is.
        const QPointF start = m_measurement->startPoint();
        m_measurement->setEndPoint(event.shift() ? SnapEngine::constrainTo90Degrees(location, start) : location);
        context.setNeedsDisplay();
        return;
    }
    if (!m_hasSelectionRect) {
        if (!mayStartBand)
            return;
        // Starts at the previous point, so the travel of the first step is inside the band; later
        // steps keep this origin.
        m_origin = lastMouse;
        m_hasSelectionRect = true;
    }
    if (event.shift())
        location = SnapEngine::constrainToSquare(location, m_origin);
    if (!keepRect)
        m_selectionRect = spanned(m_origin, location);
    context.setNeedsDisplay();
}

void BandTracker::handDrag(PageViewContext &context, const PointerEvent &event, QPointF downWindowPoint,
                           QPointF lastWindowPoint)
{
    if (!event.option()) {
        // The content follows the hand: the visible area moves the other way.
        context.scrollBy(lastWindowPoint - event.windowPoint);
        return;
    }
    // Measured from the press, not the last step, to cover the whole drag. With Command the
    // release zooms out, so no rectangle is shown.
    m_zoomRect = event.command() ? QRectF() : spanned(downWindowPoint, event.windowPoint);
    context.setNeedsDisplay();
}

void BandTracker::handRelease(PageViewContext &context, const PointerEvent &event, QPointF downWindowPoint)
{
    // The order of the tests matters: Option with Command zooms out however far the pointer went.
    // The click test takes the larger axis, so (9, 9) is a click and (10, 0) is not. The last test
    // does not ask for Option, so a drawn rectangle still counts if the key was let go first.
    const QPointF d = event.windowPoint - downWindowPoint;
    if (event.option() && event.command())
        context.zoomOut();
    else if (event.option() && std::max(std::abs(d.x()), std::abs(d.y())) < kClickReach)
        context.zoomIn();
    else if (!m_zoomRect.isNull())
        context.zoomToRect(m_zoomRect);
}

void BandTracker::endPress()
{
    // The selection rectangle and the measurement are left alone, as they outlive the press.
    m_grabbedHandle.reset();
    m_zoomRect = QRectF();
}
