/*
 * Turns a snapshot of the view's state into the rectangles over which each cursor shows.
 * resetCursorRects finds the current tool's descriptor, and its rule picks one helper, which
 * appends to the shared CursorRects. Nothing is remembered between calls. Text tools need a page
 * prepared for selection; when it is not, the result says so, computeSelectables does that work,
 * and the rectangles can then be asked for again.
 */
#include "services/pageview/CursorPolicy.h"

#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "model/view/tools/ToolRegistry.h"
#include "services/pageview/FineSelection.h"
#include "services/pageview/PageTextQueries.h"

#include <QBPDFKit/annotations/QBPDFAnnotation.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/text/QBPDFBaseline.h>

#include <QSet>

using RZCursorTable::Cursor;
using Rule = ToolDescriptor::CursorRule;

namespace {

// A negative margin shrinks the rectangle, which the grab area in rectangleTool relies on.
QRectF grown(const QRectF &rect, double margin)
{
    return rect.adjusted(-margin, -margin, margin, margin);
}

// The shape is a variant, and each of its alternatives converts to a CursorChoice.
CursorChoice choiceOf(const ToolDescriptor::CursorShape &shape)
{
    return std::visit([](auto cursor) { return CursorChoice(cursor); }, shape);
}

} // namespace

CursorPolicy::Result CursorPolicy::resetCursorRects(const CursorState &state)
{
    Result result{CursorRects(state.visibleRect)};
    CursorRects &rects = result.rects;
    // A number no tool has gets the selected objects' handles, and is refused in a second pane.
    const ToolDescriptor *tool = ToolRegistry::find(state.paletteState);
    const ToolDescriptor::Cursor cursor = tool ? tool->cursor : ToolDescriptor::Cursor{};
    // False only in a second pane for a tool that is not meant for it. The objects rule then
    // replaces the tool's own, and otherTools shows the forbidden cursor.
    const bool ruleHolds = !state.secondPane || cursor.inSecondPane;
    switch (ruleHolds ? cursor.rule : Rule::objects) {
    case Rule::region:
        rectangleTool(state, cursor, rects);
        break;
    case Rule::fine:
        // The bounds are relative to the page, so they are moved to the page's place in the view.
        if (state.fineSelectionBounds)
            FineSelection::draggingCursors(state.fineSelectionBounds->translated(state.pageRect.topLeft()), state.scale,
                                           rects);
        addShape(cursor, state.bounds, rects);
        break;
    case Rule::textBox:
        if (state.creatingItem)
            rects.add(state.pageRect, Cursor::Crosshair, true);
        else
            addShape(cursor, state.bounds, rects);
        break;
    case Rule::text:
        // textTool answers false only when the page still needs preparing, and has added no
        // rectangles by then.
        result.needsSelectionPreparation = !textTool(state, cursor, rects);
        break;
    case Rule::hand:
        handTool(state, cursor, rects);
        break;
    case Rule::objects:
        otherTools(state, cursor, ruleHolds, rects);
        break;
    }
    return result;
}

void CursorPolicy::computeSelectables(QBPDFPage &page)
{
    page.prepareForSelection();
    page.processAnnotations();
}

void CursorPolicy::addShape(const ToolDescriptor::Cursor &cursor, const QRectF &rect, CursorRects &rects)
{
    // A tool without a shape of its own adds nothing.
    if (cursor.shape)
        rects.add(rect, choiceOf(*cursor.shape), true);
}

void CursorPolicy::rectangleTool(const CursorState &state, const ToolDescriptor::Cursor &cursor, CursorRects &rects)
{
    // During the drag one cursor covers the whole view, and no handles are added that could change
    // it midway.
    if (state.draggingSelectionRect) {
        rects.add(state.bounds, CurrentCursor{}, true);
        return;
    }
    addShape(cursor, state.bounds, rects);
    if (!state.selectionRect || state.pressedButtons != Qt::NoButton)
        return;
    // Both rectangles are relative to the page, so they are intersected before the move into view
    // coordinates.
    QRectF region = *state.selectionRect;
    if (state.lastSelectedBounds)
        region = region.intersected(*state.lastSelectedBounds);
    region.translate(state.pageRect.topLeft());
    // Inset by kGrabInset to leave the border to the resize handles, and offered only when there
    // are no last selected bounds.
    if (!state.lastSelectedBounds)
        rects.add(grown(region, -kGrabInset), Cursor::Grab);
    const double x = region.x();
    const double y = region.y();
    const double w = region.width();
    const double h = region.height();
    // Diagonally opposite corners share a cursor, and each handle has its own number, corners 0 to
    // 3 and edges 4 to 7. A region at (10, 10) of 100 by 50 has corner 0 at (10, 10), 1 at (110,
    // 60), 2 at (110, 10) and 3 at (10, 60).
    rects.addCornerSelect({x, y}, Cursor::NESW, 0);
    rects.addCornerSelect({x + w, y + h}, Cursor::NESW, 1);
    rects.addCornerSelect({x + w, y}, Cursor::NWSE, 2);
    rects.addCornerSelect({x, y + h}, Cursor::NWSE, 3);
    rects.addEdgeSelect({x, y, w, 1}, Qt::SizeVerCursor, 4);
    rects.addEdgeSelect({x, y + h, w, 1}, Qt::SizeVerCursor, 5);
    rects.addEdgeSelect({x, y, 1, h}, Qt::SizeHorCursor, 6);
    rects.addEdgeSelect({x + w, y, 1, h}, Qt::SizeHorCursor, 7);
}

bool CursorPolicy::textTool(const CursorState &state, const ToolDescriptor::Cursor &cursor, CursorRects &rects)
{
    const auto pdfPage = state.editingPage ? state.editingPage->pdfPage() : nullptr;
    // Without a page there is nothing to prepare, so true keeps the caller from being asked to.
    if (!pdfPage)
        return true;
    if (pdfPage->needsSelectionPreparation())
        return false;
    const QPointF offset = state.pageRect.topLeft();
    // Link annotations are shifted by pageOriginOffset, text lines by the corner of the visible
    // box; the two offsets are not interchangeable.
    const QPointF displayOrigin = state.editingPage->pageOriginOffset();
    for (const auto &link : pdfPage->links())
        rects.add(link->rect().translated(offset - displayOrigin), Cursor::Hand, true);
    // The engine measures text where the page's visible box has its corner.
    const QPointF textOffset = offset - state.editingPage->croppedMediaBox().topLeft();
    // With Alt held, link annotations keep their hand, but detected links, text lines and the
    // tool's own shape are left out.
    if (state.modifiers.testFlag(Qt::AltModifier)) {
        rects.add(state.pageRect, Qt::CrossCursor, true);
        return true;
    }
    const auto addLine = [&](const QRectF &rect) { rects.add(grown(rect.translated(textOffset), kLineMargin), Qt::IBeamCursor, true); };
    QSet<const QBPDFBaseline *> linkLines;
    if (state.useDetectedLinks) {
        for (const auto &link : pdfPage->clickableURLs()) {
            // The range's end is exclusive and this call takes the last character itself: location
            // 10 with length 5 asks for 10 to 14.
            const auto lines = pdfPage->baselinesFromCharPosition(link.range.location, link.range.end() - 1);
            for (const auto &line : lines.value_or(QList<std::shared_ptr<QBPDFBaseline>>())) {
                // Remembered so that the pass over all lines below does not lay an I-beam across
                // the link.
                linkLines.insert(line.get());
                const qbpdf::Range own = line->rangeInPageString();
                // Cuts the link to this line. For a link over 10 to 50, a line of 0 to 40 gets the
                // hand on 10 to 40 and an I-beam on 0 to 10; the next line, 40 to 80, gets the
                // hand on 40 to 50 and an I-beam on 50 to 80.
                const qsizetype start = std::max(own.location, link.range.location);
                const qsizetype end = std::min(own.end(), link.range.end());
                rects.add(line->rectForRangeInPageString({start, end - start}).translated(textOffset), Cursor::Hand, true);
                if (own.location < link.range.location)
                    addLine(line->rectForRangeInPageString({own.location, link.range.location - own.location}));
                if (own.end() > link.range.end())
                    addLine(line->rectForRangeInPageString({link.range.end(), own.end() - link.range.end()}));
            }
        }
    }
    for (const auto &line : pdfPage->baselines()) {
        // Lines are matched by address, so this depends on both baseline queries handing out the
        // same objects.
        if (!linkLines.contains(line.get()))
            addLine(line->rectForRangeInPageString(line->rangeInPageString()));
    }
    // The highlighter's own cursor gives way while it marks text.
    if (!(state.pressedButtons != Qt::NoButton && state.highlightWithinText))
        addShape(cursor, state.pageRect, rects);
    return true;
}

void CursorPolicy::handTool(const CursorState &state, const ToolDescriptor::Cursor &cursor, CursorRects &rects)
{
    // Alt wins over a pressed button. The test for the left button is exact, so left and right
    // held together show the tool's own shape.
    if (state.modifiers.testFlag(Qt::AltModifier))
        rects.add(state.bounds, state.modifiers.testFlag(Qt::ControlModifier) ? Cursor::ZoomOut : Cursor::ZoomIn, true);
    else if (state.pressedButtons == Qt::LeftButton)
        rects.add(state.bounds, Qt::ClosedHandCursor, true);
    else
        addShape(cursor, state.bounds, rects);
}

void CursorPolicy::otherTools(const CursorState &state, const ToolDescriptor::Cursor &cursor, bool ruleHolds,
                              CursorRects &rects)
{
    // While a handle is dragged, nothing but the current cursor is added.
    if (state.draggingControlPoint) {
        rects.add(state.bounds, CurrentCursor{});
        return;
    }
    // Handles of the selected objects belong to the main pane alone.
    if (!state.secondPane) {
        for (const auto &object : state.selectedObjects) {
            for (const auto &handle : object->geometry().cursorRects(float(state.scale), state.pageRect.topLeft()))
                rects.add(handle.rect, handle.cursor, true);
        }
    }
    // A tool allowed in the second pane under this rule passes both tests and adds no rectangle
    // there.
    if (!ruleHolds)
        rects.add(state.visibleRect, Qt::ForbiddenCursor);
    else if (!state.secondPane)
        addShape(cursor, state.bounds, rects);
}
