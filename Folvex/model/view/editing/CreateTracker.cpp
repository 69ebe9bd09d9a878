/*
 * Builds one new page object from pointer input: begin gets it from the tool's factory, grow
 * reshapes it at each drag step, and finish or abandon hands it over. m_item holds the object in
 * between, and grow and finish do nothing while it is null. grow has three ways: a free-hand
 * stroke gains a point, a callout is laid out anew, and other objects go through guides and
 * snapping in growShape. A polygon spans several presses: addPolygonVertex extends it, and finish
 * returns an empty list and keeps m_item while the path cannot be completed yet.
 */
#include "model/view/editing/CreateTracker.h"

#include "model/annotations/RZPDFAnnotationCallout.h"
#include "model/annotations/RZPDFAnnotationLine.h"
#include "model/imprints/RZPDFScribbleImprint.h"
#include "model/view/editing/PageViewContext.h"
#include "model/view/editing/PointerEvent.h"
#include "model/view/editing/ToolState.h"
#include "model/view/tools/ToolRegistry.h"

#include <cmath>

namespace {

// Objects whose drawn bounds stay within this size on release get the default size.
constexpr float kTinySize = 4;
constexpr QSizeF kDefaultSize{96, 16};

// Turns an edited element list back into a path. A curve's end is points[2], the same slot
// growPolygon writes to.
RZBezierPath pathOf(const QList<RZBezierPath::Element> &elements)
{
    RZBezierPath path;
    for (const auto &e : elements) {
        switch (e.kind) {
        case RZBezierPath::Kind::Move:
            path.moveTo(e.points[0]);
            break;
        case RZBezierPath::Kind::Line:
            path.lineTo(e.points[0]);
            break;
        case RZBezierPath::Kind::Curve:
            path.curveTo(e.points[0], e.points[1], e.points[2]);
            break;
        case RZBezierPath::Kind::Close:
            path.closePath();
            break;
        }
    }
    return path;
}

// Asks for the kind because a cast to RZPDFStrokeImprint would also accept classes derived from
// it.
bool isExactlyStroke(const RZPDFImprint &imprint)
{
    return imprint.kind() == ImprintKind::stroke;
}

} // namespace

// Goes by the tool that begin was given; a number without a descriptor draws nothing.
bool CreateTracker::draws(ToolDescriptor::Drawing drawing) const
{
    const ToolDescriptor *tool = ToolRegistry::find(m_tool);
    return tool && tool->drawing == drawing;
}

bool CreateTracker::isFreeHand() const
{
    return m_item && draws(ToolDescriptor::Drawing::freeHand);
}

// Turns false once the object is no longer being created, even while m_item still holds it. finish
// depends on this to hand over a polygon that addPolygonVertex has ended.
bool CreateTracker::isPolygon() const
{
    return m_item && draws(ToolDescriptor::Drawing::polygon) && isExactlyStroke(*m_item) && m_item->isBeingCreated();
}

bool CreateTracker::begin(int tool, const std::shared_ptr<RZPDFPage> &page, QPointF start)
{
    const ToolDescriptor *descriptor = ToolRegistry::find(tool);
    // Null when the tool is unknown, has no factory or the factory yields nothing. An object still
    // held from before is replaced without being finished.
    m_item = descriptor && descriptor->factory ? descriptor->factory(page, start) : nullptr;
    m_tool = tool;
    m_start = start;
    return m_item != nullptr;
}

// Call only while m_item holds a stroke: the cast below is unchecked.
void CreateTracker::addPolygonVertex(PageViewContext &context, qsizetype page, QPointF point, int clickCount,
                                     bool createdByThisPress)
{
    const auto stroke = std::static_pointer_cast<RZPDFStrokeImprint>(m_item);
    RZBezierPath path = stroke->bezierPath();
    // On the creating press a path with elements already has its start, and adding the point would
    // double it.
    if (createdByThisPress && !path.isEmpty())
        return;
    bool finished = false;
    if (path.isEmpty()) {
        path.moveTo(point);
        stroke->setBezierPath(path);
    } else if (clickCount == 2) {
        // A double click ends the polygon: the vertex its first click added goes, the path closes.
        QList<RZBezierPath::Element> elements = path.elements();
        // Move A, Line B, Line C, Line C becomes A, B, C before closing. With just a Move and one
        // Line nothing is removed, so a segment remains.
        if (elements.size() > 2)
            elements.removeLast();
        RZBezierPath closed = pathOf(elements);
        closed.closePath();
        stroke->setBezierPath(closed);
        finished = true;
    } else {
        path.lineTo(point);
        stroke->setBezierPath(path);
        // A true answer ends the polygon just as a double click does.
        finished = stroke->consolidateLastPoint();
    }
    // Clearing the flag makes isPolygon false, so the next finish returns the object instead of
    // waiting for more vertices.
    if (finished) {
        stroke->setBeingCreated(false);
        stroke->sizeToFit();
    }
    context.setNeedsDisplayInPageRect(
        page, RZControlPoints::rectExpandedForSelection(stroke->bezierPath().bounds(), context.scale()));
}

void CreateTracker::growPolygon(PageViewContext &context, qsizetype page, QPointF origin, QPointF location)
{
    const auto stroke = std::static_pointer_cast<RZPDFStrokeImprint>(m_item);
    RZBezierPath path = stroke->bezierPath();
    const QRectF before = path.bounds();
    // A lone Move has no vertex to drag yet: this step adds one at origin, and the following steps
    // pull it along. An empty path stays empty.
    if (path.elementCount() == 1) {
        path.lineTo(origin);
    } else if (path.elementCount() > 1) {
        QList<RZBezierPath::Element> elements = path.elements();
        RZBezierPath::Element &last = elements.last();
        // Only the end of a curve moves; its two control points stay where they are.
        last.points[last.kind == RZBezierPath::Kind::Curve ? 2 : 0] = location;
        path = pathOf(elements);
    }
    stroke->setBezierPath(path);
    // The bounds from before are included so that the old position of the moving segment is wiped
    // too.
    context.setNeedsDisplayInPageRect(
        page, RZControlPoints::rectExpandedForSelection(before.united(path.bounds()), context.scale()));
}

void CreateTracker::grow(PageViewContext &context, qsizetype page, QPointF origin, QPointF location,
                         const PointerEvent &event, const ToolState &tool, SnapEngine &snap)
{
    if (!m_item)
        return;
    const EditingSettings settings = context.settings();
    // Done ahead of the branches, so free-hand points and callouts land on the grid as well.
    if (settings.snapToGrid)
        location = SnapEngine::gridSnap(location, settings.gridlineEvery);
    if (const auto stroke = std::dynamic_pointer_cast<RZPDFStrokeImprint>(m_item); stroke && isFreeHand()) {
        // Set anew at each step, so finish sees the verdict of the last one.
        m_wasDrawnWithTablet = event.pressure < 1.0;
        growFreeHand(context, page, *stroke, location);
        return;
    }
    if (const auto callout = std::dynamic_pointer_cast<RZPDFAnnotationCallout>(m_item)) {
        const QRectF before = callout->geometry().drawnBounds();
        callout->setCalloutOrigin(origin, location);
        context.setNeedsDisplayInPageRect(page, before.united(callout->geometry().drawnBounds()));
        return;
    }
    // The guides on view are erased before growShape calculates new ones, and the closest are
    // shown only after the object has its new shape.
    snap.eraseShownGuides(context);
    growShape(context, page, origin, location, event, tool, snap);
    snap.showClosestGuides(context, page);
}

void CreateTracker::growFreeHand(PageViewContext &context, qsizetype page, RZPDFStrokeImprint &stroke,
                                 QPointF location)
{
    // Free-hand strokes never snap to guides: none are made for them.
    RZBezierPath path = stroke.bezierPath();
    // Must be read before lineTo, which moves the current point to the new end.
    const QPointF previous = path.currentPoint();
    path.lineTo(location);
    stroke.setBezierPath(path);
    // Only the new segment is drawn again, unless the stroke is filled.
    const double w = path.lineWidth() + 4.0;
    // In a filled stroke one new point can change the fill far from the segment, so the whole path
    // is redrawn. Otherwise a line width of 2 gives w = 6, a margin of 3 around both ends.
    const QRectF area = stroke.fillColor()
        ? path.bounds().adjusted(-w / 2, -w / 2, w / 2, w / 2)
        : QRectF(previous - QPointF(w / 2, w / 2), QSizeF(w, w))
              .united(QRectF(location - QPointF(w / 2, w / 2), QSizeF(w, w)));
    context.setNeedsDisplayInPageRect(page, area);
}

void CreateTracker::growShape(PageViewContext &context, qsizetype page, QPointF origin, QPointF location,
                              const PointerEvent &event, const ToolState &tool, SnapEngine &snap)
{
    const EditingSettings settings = context.settings();
    snap.calculateGuidesForDraggedImprints({m_item}, context, page);
    if (settings.snapToGrid)
        origin = SnapEngine::gridSnap(origin, settings.gridlineEvery);
    // Marks the old bounds; the call at the end marks the new ones. Both are needed, or a
    // shrinking object would leave traces.
    context.setNeedsDisplayInPageRect(page, m_item->geometry().selectionBoundsWithZoom(context.scale()));
    // Shift is applied before the guides, so a guide has the last word on the point.
    if (event.shift())
        location = tool.paletteItemIsLine() ? SnapEngine::constrainLine(location, origin)
                                            : SnapEngine::constrainToSquare(location, origin);
    // Command inverts "Snap to Guides"; unlike a move, the grid does not turn the guides off.
    location = snap.snapPointToGuides(location, event.command() != settings.snapToGuides);
    if (!m_item->capabilities().canResize)
        return;
    if (const auto line = std::dynamic_pointer_cast<RZPDFAnnotationLine>(m_item)) {
        line->setLineControlPointsOrigin(origin, location);
    } else if (isPolygon()) {
        // Returns early because growPolygon marks its own area for redrawing.
        growPolygon(context, page, origin, location);
        return;
    } else if (m_item->geometry().nControlPoints() == 4) {
        // The corners are sorted, so dragging from (50, 80) to (20, 100) sets (20, 80) and (50,
        // 100), and the rectangle is never inverted while it grows.
        m_item->geometry().setRectControlPointsOrigin({std::min(origin.x(), location.x()), std::min(origin.y(), location.y())},
                                           {std::max(origin.x(), location.x()), std::max(origin.y(), location.y())},
                                           0);
    }
    context.setNeedsDisplayInPageRect(page, m_item->geometry().selectionBoundsWithZoom(context.scale()));
}

QList<std::shared_ptr<RZPDFImprint>> CreateTracker::finish(const PointerEvent &release)
{
    if (!m_item)
        return {};
    // A callout clicked without a drag is laid out from the click.
    if (const auto callout = std::dynamic_pointer_cast<RZPDFAnnotationCallout>(m_item)) {
        callout->createDefaultIfNeededWithLocation(m_start);
        return {abandon()};
    }
    const QRectF drawn = m_item->geometry().drawnBounds();
    const float w = float(drawn.width());
    const float h = float(drawn.height());
    // A scribble keeps its size however small: a dot is a scribble too.
    const ToolDescriptor *tool = ToolRegistry::find(m_tool);
    // Both sides must be small: 4 by 4 is tiny, 3 by 50 is not.
    const bool tiny = std::abs(w) <= kTinySize && std::abs(h) <= kTinySize;
    // The finisher runs while m_item is still held, since abandon empties it. It is told whether
    // the object was really drawn out, and the default size below is not applied. The object comes
    // first in the list, its companions after it.
    if (tool && tool->finisher) {
        const auto companions = tool->finisher(*m_item, !tiny);
        return QList{abandon()} + companions;
    }
    const bool keepsTinySize = tool && tool->family == ToolDescriptor::Family::scribble;
    // Moves one control point by what the drawn size lacks: 2 by 3 gives 94 across and -19 up. An
    // unfinished polygon is left out, as its first vertex alone is always small.
    if (tiny && !keepsTinySize && !isPolygon())
        m_item->geometry().translateViaControlPoint(m_item->geometry().controlPoints().indexOriginForControlPoint(0),
                                         QSizeF(kDefaultSize.width() - w, -kDefaultSize.height() - h));
    // Has to follow the resizing above, which can carry a corner past its opposite.
    if (m_item->geometry().nControlPoints() == 4)
        m_item->geometry().normalizeRectangle();
    if (isPolygon()) {
        const auto stroke = std::static_pointer_cast<RZPDFStrokeImprint>(m_item);
        // m_item is kept here, so the next press can add a vertex to the same polygon.
        if (!stroke->canConsolidateLastPoint())
            return {};
        stroke->consolidateLastPoint();
        stroke->setBeingCreated(false);
        stroke->sizeToFit();
    }
    // Without Command a mouse scribble is smoothed and a tablet one is not; Command swaps the two.
    if (const auto scribble = std::dynamic_pointer_cast<RZPDFScribbleImprint>(m_item);
        scribble && !release.command() != m_wasDrawnWithTablet)
        scribble->smoothPath();
    // A free-hand stroke's box follows its path only now: while drawn it grew point by point.
    if (isFreeHand())
        std::static_pointer_cast<RZPDFStrokeImprint>(m_item)->sizeToFit();
    return {abandon()};
}

std::shared_ptr<RZPDFImprint> CreateTracker::abandon()
{
    // Emptied at once, so the tracker is free for the next object; a second call returns null.
    auto item = std::exchange(m_item, nullptr);
    if (!item)
        return nullptr;
    item->setBeingCreated(false);
    // isPolygon cannot be asked here: m_item is already empty and the creation flag is off, and
    // either makes it false. The tool and the kind are therefore checked directly.
    if (const auto stroke = std::dynamic_pointer_cast<RZPDFStrokeImprint>(item);
        stroke && isExactlyStroke(*item) && draws(ToolDescriptor::Drawing::polygon)) {
        stroke->consolidateLastPoint();
        stroke->sizeToFit();
    }
    return item;
}
