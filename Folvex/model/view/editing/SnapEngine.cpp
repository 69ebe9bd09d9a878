/*
 * Works out where a dragged point, shape or selection lands, by grid, Shift constraint or
 * alignment guide, and tracks which guides are on screen. The grid and Shift helpers are pure
 * functions; guide snapping keeps state between the steps of a drag. Each step hands its rectangle
 * to m_guides through setRect, and the closest-guide queries that follow, those of
 * showClosestGuides included, answer for that last rectangle. What is drawn lives in m_shown, and
 * old guides must be erased before new ones are shown. Nudges search a separate cached set,
 * m_flash, so they leave a drag's guides alone.
 */
#include "model/view/editing/SnapEngine.h"

#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "model/view/editing/PageViewContext.h"
#include "model/view/editing/PointerEvent.h"
#include "model/view/editing/RZPDFGuides.h"
#include "model/view/editing/ToolState.h"

#include <cmath>

namespace {

// Below this distance off the axis a new line snaps to it.
constexpr double kLineAxisReach = 16;

// Adds half a step and cuts off the fraction: with s 18, 25 gives 34 / 18, cut to 1, so 18, while
// 27 gives exactly 2, so 36. The cast cuts toward zero, which is why -10, at -1 / 18, lands on 0.
double gridCoordinate(double c, double s)
{
    const int steps = int((c + s / 2) / s);
    return double(float(steps) * float(s));
}

double signedLike(double magnitude, bool positive)
{
    return positive ? magnitude : -magnitude;
}

} // namespace

QPointF SnapEngine::gridSnap(QPointF point, double spacing)
{
    // gridCoordinate divides by the spacing, so zero has to be replaced before the call.
    const double s = spacing > 0 ? spacing : kDefaultGridSpacing;
    return {gridCoordinate(point.x(), s), gridCoordinate(point.y(), s)};
}

// The flags tell which coordinate was held at the start's value, matching guideTranslation's
// xLocked and yLocked. From (0, 0), the point (10, 4) gives (10, 0) with yLocked; on a tie x is
// locked.
SnapEngine::AxisLock SnapEngine::constrainToAxis(QPointF point, QPointF start)
{
    if (std::abs(point.x() - start.x()) > std::abs(point.y() - start.y()))
        return {{point.x(), start.y()}, false, true};
    return {{start.x(), point.y()}, true, false};
}

// The axis with the larger distance keeps its coordinate and the other is stretched to match: from
// (0, 0), (30, -10) becomes (30, -30). A point level with the origin on the stretched axis goes to
// the negative side, so (30, 0) also becomes (30, -30).
QPointF SnapEngine::constrainToSquare(QPointF point, QPointF origin)
{
    const double dx = std::abs(point.x() - origin.x());
    const double dy = std::abs(point.y() - origin.y());
    if (dx > dy)
        return {point.x(), origin.y() + signedLike(dx, point.y() > origin.y())};
    return {origin.x() + signedLike(dy, point.x() > origin.x()), point.y()};
}

QPointF SnapEngine::constrainLine(QPointF point, QPointF origin)
{
    const double dx = std::abs(point.x() - origin.x());
    const double dy = std::abs(point.y() - origin.y());
    // The reach itself is already too far: from (0, 0), (100, 10) becomes (100, 0), but (100, 16)
    // falls through to the square and becomes (100, 100), a 45 degree line.
    if (dx > dy && dy < kLineAxisReach)
        return {point.x(), origin.y()};
    if (dx <= dy && dx < kLineAxisReach)
        return {origin.x(), point.y()};
    return constrainToSquare(point, origin);
}

QPointF SnapEngine::constrainTo90Degrees(QPointF point, QPointF start)
{
    if (std::abs(point.x() - start.x()) > std::abs(point.y() - start.y()))
        return {point.x(), start.y()};
    return {start.x(), point.y()};
}

// Computes one axis of a move step and updates the guide held on it. snap.location is the pointer
// position at which the held guide was caught, so the pointer's travel since then can be
// recovered. Caught at 100 with proposed 2 and offset 3, the step is 5; at 104 on the same guide
// it is 0; at 109 with no guide near it is 109 - 100 = 9.
double SnapEngine::translationOnAxis(AxisSnap &snap, const std::optional<SnapGuides::Guide> &closest, double location,
                                     double proposed)
{
    double d = proposed;
    if (snap.guide && !closest) {
        // The pointer left the guide's reach: catch up with it in one step.
        d = location - snap.location;
        snap.location = location;
    } else if (snap.guide && closest->id == *snap.guide) {
        // snap.location stays as it is here, so the pointer's travel keeps adding up while the
        // selection stands still.
        d = 0;
    } else if (snap.guide) {
        // Straight from one guide to another: the travel held back so far, plus what brings the
        // selection from there onto the new guide.
        d = location - snap.location + closest->offset;
        snap.location = location;
    } else if (closest) {
        d = proposed + closest->offset;
        snap.location = location;
    }
    // Has to come last, since the cases above compare against the guide held before this step.
    snap.guide = closest ? std::optional<int>(closest->id) : std::nullopt;
    return d;
}

QPointF SnapEngine::guideTranslation(const QRectF &bounds, QPointF location, QPointF proposed, bool xLocked,
                                     bool yLocked)
{
    if (!m_guides)
        return proposed;
    // While stuck to a guide, the candidates are searched from where the selection snapped.
    const double gx = m_vertical.guide ? location.x() - m_vertical.location : proposed.x();
    // The pointer's whole travel since the snap is used, not just this step's. Otherwise small
    // steps would each be measured from the guide and the selection could never get out of its
    // reach.
    const double gy = m_horizontal.guide ? location.y() - m_horizontal.location : proposed.y();
    m_guides->setRect(bounds.translated(gx, gy));
    QPointF result = proposed;
    // A locked axis keeps the proposed value and lets go of its guide, so a later unlocked step
    // starts afresh instead of catching up from an old location.
    if (xLocked)
        m_vertical.guide.reset();
    else
        result.setX(translationOnAxis(m_vertical, m_guides->closestVerticalGuide(), location.x(), proposed.x()));
    if (yLocked)
        m_horizontal.guide.reset();
    else
        result.setY(translationOnAxis(m_horizontal, m_guides->closestHorizontalGuide(), location.y(), proposed.y()));
    return result;
}

QPointF SnapEngine::snapPointToGuides(QPointF point, bool snap)
{
    if (!m_guides)
        return point;
    // Set even when not snapping, so that showClosestGuides afterwards finds the guides near this
    // point.
    m_guides->setRect(QRectF(point, QSizeF(0, 0)));
    if (!snap)
        return point;
    // A horizontal guide fixes y and a vertical one fixes x, so the two can be applied
    // independently.
    if (const auto horizontal = m_guides->closestHorizontalGuide())
        point.setY(horizontal->coordinate);
    if (const auto vertical = m_guides->closestVerticalGuide())
        point.setX(vertical->coordinate);
    return point;
}

void SnapEngine::clearSnappedGuides()
{
    // Forgets only what is held; m_guides stays, so the next step can snap again.
    m_vertical = {};
    m_horizontal = {};
}

SnapEngine::EdgeGuides SnapEngine::guidesForEdges(const QRectF &rect, SnapGuides::Edge vertical,
                                                  SnapGuides::Edge horizontal)
{
    if (!m_guides)
        return {};
    m_guides->setRect(rect, vertical, horizontal);
    EdgeGuides found{m_guides->closestVerticalGuide(), m_guides->closestHorizontalGuide()};
    // Only the ids are recorded here; applying the offsets to the edges is left to the caller.
    m_vertical.guide = found.vertical ? std::optional<int>(found.vertical->id) : std::nullopt;
    m_horizontal.guide = found.horizontal ? std::optional<int>(found.horizontal->id) : std::nullopt;
    return found;
}

void SnapEngine::calculateGuidesForDraggedImprints(const QList<std::shared_ptr<RZPDFImprint>> &dragged,
                                                   PageViewContext &context, qsizetype page)
{
    // Keeps one set for the whole drag, so the old guides must be dropped before another drag can
    // get its own.
    if (m_guides)
        return;
    if (const auto onPage = context.page(page))
        m_guides = RZPDFGuides::forDraggedImprints(dragged, *onPage);
}

void SnapEngine::dropGuides(PageViewContext &context)
{
    eraseShownGuides(context);
    m_guides.reset();
    m_closestBaseline.reset();
    clearSnappedGuides();
}

void SnapEngine::invalidate(PageViewContext &context, const ShownGuides &shown)
{
    const auto onPage = context.page(shown.page);
    if (!onPage)
        return;
    // Guides run across the whole page.
    const QRectF page = onPage->bounds();
    // A strip 2 units wide around the line: a guide at 100 repaints 99 to 101.
    if (shown.vertical)
        context.setNeedsDisplayInPageRect(shown.page, QRectF(*shown.vertical - 1, page.y(), 2, page.height()));
    if (shown.horizontal)
        context.setNeedsDisplayInPageRect(shown.page, QRectF(page.x(), *shown.horizontal - 1, page.width(), 2));
}

void SnapEngine::show(PageViewContext &context, const ShownGuides &shown)
{
    // Only the new guides' strips are repainted, so callers erase the previous ones first.
    m_shown = shown;
    invalidate(context, shown);
}

void SnapEngine::eraseShownGuides(PageViewContext &context)
{
    // The exchange empties m_shown before the repaint is requested, while the old value still
    // tells which strips to clear.
    invalidate(context, std::exchange(m_shown, {}));
}

void SnapEngine::showClosestGuides(PageViewContext &context, qsizetype page)
{
    if (m_guides)
        show(context, closestOf(*m_guides, page));
}

SnapEngine::ShownGuides SnapEngine::closestOf(const SnapGuides &guides, qsizetype page)
{
    ShownGuides shown{page, std::nullopt, std::nullopt};
    if (const auto vertical = guides.closestVerticalGuide())
        shown.vertical = vertical->coordinate;
    if (const auto horizontal = guides.closestHorizontalGuide())
        shown.horizontal = horizontal->coordinate;
    return shown;
}

void SnapEngine::flashGuides(const QList<std::shared_ptr<RZPDFImprint>> &moved, const QRectF &bounds,
                             PageViewContext &context, qsizetype page)
{
    const auto onPage = context.page(page);
    if (!onPage)
        return;
    const auto guides = flashGuidesFor(moved, *onPage, context);
    // A key moves by whole steps: only edges that truly meet count.
    guides->setTolerance(0.6);
    guides->setRect(bounds);
    eraseShownGuides(context);
    show(context, closestOf(*guides, page));
}

std::shared_ptr<RZPDFGuides> SnapEngine::flashGuidesFor(const QList<std::shared_ptr<RZPDFImprint>> &moved,
                                                        RZPDFPage &page, PageViewContext &context)
{
    const auto objects = page.imprints();
    // The object lists are compared by pointer, not by content. The cache shares ownership of its
    // list, so that address cannot be reused by another list while the cache holds it.
    if (m_flash.guides && m_flash.page == &page && m_flash.objects == objects && m_flash.moved == moved)
        return m_flash.guides;
    // The result depends on the order of the moved objects too, as the lists are compared element
    // by element.
    m_flash = {RZPDFGuides::forDraggedImprints(moved, page), &page, objects, moved};
    // Any change but a move of the nudged objects themselves may move an edge the guides hold.
    m_flashWatcher = std::make_unique<QObject>();
    // The watcher is the connection's context: replacing it ends the previous connection, and
    // destroying it with the engine keeps the lambda from running on a dead `this`. A change that
    // names no object drops the cache as well.
    if (const auto document = context.document())
        QObject::connect(document.get(), &RZPDFDocument::pagesChanged, m_flashWatcher.get(),
                         [this](const PageChange &change) {
                             if (!change.imprint || !m_flash.moved.contains(change.imprint))
                                 m_flash = {};
                         });
    return m_flash.guides;
}

void SnapEngine::handleBaselineGuidesForTextImprint(PageViewContext &context, const ToolState &tool,
                                                    const PointerEvent *event)
{
    eraseShownGuides(context);
    if (!event) {
        m_guides.reset();
        m_closestBaseline.reset();
        return;
    }
    const auto document = context.document();
    if (!tool.paletteItemIsTextTool() || !document || !document->permissions().canModify() || !context.settings().snapToGuides
        || context.pageCount() == 0)
        return;
    const qsizetype page = context.pageAtViewPoint(event->viewPoint);
    // Baselines are gathered again only when the pointer reaches another page or the guides were
    // dropped, not on every mouse move.
    if (page != m_lastMouseMovedPage || !m_guides) {
        m_lastMouseMovedPage = page;
        m_guides = RZPDFGuides::forBaselines(*context.page(page));
    }
    const auto hit = m_guides->closestBaselineGuideToPoint(context.pagePoint(page, event->viewPoint));
    // The distance is signed, so its size is compared; with a tolerance of 5, a baseline 4.9 away
    // counts and one 5 away does not.
    if (hit && m_guides->tolerance() > std::abs(hit->distance)) {
        m_closestBaseline = hit;
        show(context, {page, std::nullopt, hit->guide.coordinate});
    } else {
        m_closestBaseline.reset();
    }
}
