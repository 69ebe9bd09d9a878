/*
 * Routes a mouse press, its drags and its release to the tracker that should handle them, and
 * turns the result into selections, markup, links or new page objects. The press decides in a
 * fixed order what the gesture is and records it in the trackers' states, m_pressHandedOver and
 * m_highlightWithinText; drags and the release read that record rather than decide again. The
 * object selection, text selection, tool state and snap engine are shared with the trackers, so an
 * early step can change what a later one sees within the same press. Changing the tool first
 * places an unfinished object on its page and then clears whatever the new tool does not work
 * with.
 */
#include "model/view/editing/MouseDispatch.h"

#include "model/annotations/RZPDFAnnotationLink.h"
#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZImprintKinds.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "model/view/editing/CreationRules.h"
#include "model/view/editing/PageObjectEdits.h"
#include "model/view/editing/PageViewContext.h"
#include "model/view/editing/PointerEvent.h"

#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/support/UndoManager.h>

#include <QCoreApplication>
#include <QScopeGuard>

#include <utility>

using namespace Qt::StringLiterals;

MouseDispatch::MouseDispatch(PageViewContext &context, QObject *parent) : QObject(parent), m_context(context)
{
    m_textSelection.setDocument(context.document());
    // Two signals, because the order matters: the unfinished object is placed on the first, and
    // toolChanged clears selections on the second, when the new tool can already be asked.
    connect(&m_tool, &ToolState::aboutToChange, this, [this] { releaseNewCreateItemIfNeeded(); });
    connect(&m_tool, &ToolState::changed, this, &MouseDispatch::toolChanged);
}

// An object selection takes precedence: while there is one, the band stays where it is and the
// result is false.
bool MouseDispatch::nudgeSelectionRect(float x, float y)
{
    return !m_selection.hasSelection() && m_band.moveSelectionRect(m_context, QPointF(x, y));
}

qsizetype MouseDispatch::editingPage() const
{
    return m_context.firstPageInView();
}

// Asks with the same rectangle and the same m_doToggle as commitBand, so what is shown during the
// drag agrees with what the release selects.
ObjectSelection::Items MouseDispatch::bandSelection() const
{
    if (!m_band.hasSelectionRect())
        return {};
    return m_selection.itemsSelectedBySelectionRect(m_context, m_context.firstPageInView(), m_band.selectionRect(),
                                                    m_doToggle);
}

bool MouseDispatch::hasTextSelection() const
{
    return m_tool.selectsText() && m_textSelection.hasTextSelection();
}

// Tools that select text or select finely lose the band and the object selection; the object tool
// loses the band and the text selection. A tool in neither group leaves all three as they are.
void MouseDispatch::toolChanged()
{
    // Hover guides belong to the tool that showed them.
    m_snap.handleBaselineGuidesForTextImprint(m_context, m_tool, nullptr);
    // The tool is the new one already.
    if (m_tool.selectsText() || m_tool.paletteItemSelectsFine()) {
        m_band.setHasSelectionRect(m_context, false);
        m_selection.selectNone();
    } else if (m_tool.paletteItemSelects()) {
        m_band.setHasSelectionRect(m_context, false);
        m_textSelection.selectNoneText();
    }
    m_context.setNeedsDisplay();
}

// The selection is emptied after the tool change, not before: the change can first put an
// unfinished object on the page through addItems, which is given this selection.
void MouseDispatch::setPaletteItem(int state)
{
    m_tool.setPaletteState(state);
    m_selection.selectNone();
}

void MouseDispatch::setPaletteItemSelects()
{
    m_tool.setPaletteState(ToolState::edit);
}

// An unfinished object without a page is dropped, since there is nothing to add it to.
void MouseDispatch::releaseNewCreateItemIfNeeded()
{
    const auto item = m_create.abandon();
    if (!item)
        return;
    if (const auto page = item->page())
        PageObjectEdits::addItems(m_context.undoManager(), page, {item}, &m_selection);
}

// Unlike releaseNewCreateItemIfNeeded, this discards what abandon() returns, so the unfinished
// object does not reach a page. With m_mouseButtonIsDown cleared, the remaining drags and the
// release of a gesture in progress are ignored.
void MouseDispatch::forgetObjects()
{
    m_create.abandon();
    m_mouseButtonIsDown = false;
    m_band.setHasSelectionRect(m_context, false);
    m_selection.selectNone();
    m_textSelection.selectNoneText();
    m_snap.handleBaselineGuidesForTextImprint(m_context, m_tool, nullptr);
    m_context.setNeedsDisplay();
}

ObjectSelection::Items MouseDispatch::imprintsMatchingPaletteState() const
{
    ObjectSelection::Items matching;
    for (const auto &item : m_selection.items())
        if (m_tool.matches(*item))
            matching.append(item);
    return matching;
}

bool MouseDispatch::pressIsOnText(qsizetype page) const
{
    return m_textSelection.hasCharPositionInPage(int(page), m_downMouse);
}

void MouseDispatch::mouseDown(const PointerEvent &event)
{
    // Taken before the press can clear the band, so that mouseUp can compare the state before and
    // after the whole gesture. A rectangle replaced by another one is no change.
    m_selectionRectAtPress = m_band.hasSelectionRect();
    // The context menu press returns before m_mouseButtonIsDown is set, so no drag or release
    // follows from it.
    if (event.control() && !event.command()) {
        // The menu's page commands act on the page clicked.
        m_context.setFirstPageInView(m_context.pageAtViewPoint(event.viewPoint));
        m_context.showContextMenu(event.viewPoint);
        return;
    }
    if (m_band.measurement()) {
        m_band.dropMeasurement();
        m_context.setNeedsDisplay();
    }
    // A press with another tool cuts the tie between the last markup and the text selection;
    // otherwise markTextSelection could undo that markup for a selection that has nothing to do
    // with it.
    if (!m_tool.paletteItemHighlightsText())
        m_stackedSelectionHighlight = false;
    m_mouseButtonIsDown = true;
    // The view may have been given its document after the dispatch was made.
    m_textSelection.setDocument(m_context.document());
    // Set before the press is handled: mouseDownInPage, the drags and the release read
    // firstPageInView() back instead of looking for the page under the pointer.
    m_context.setFirstPageInView(m_context.pageAtViewPoint(event.viewPoint));
    // A polygon is built over several presses and goes on; any other object still unfinished is
    // put on its page before this press starts something new.
    if (m_create.isCreating() && !m_tool.paletteItemIsPolygonTool())
        releaseNewCreateItemIfNeeded();
    if (m_context.pageCount() > 0)
        mouseDownInPage(event);
}

// Called at presses, so presses on pages 2, 2, 3 and 2 apply the setting at the first, third and
// fourth. The starting value of -1 matches no page, which makes the first press count.
void MouseDispatch::lockImagesPreferentially(qsizetype page, RZPDFPage &onPage)
{
    if (page == m_lastPageStartingCache)
        return;
    m_lastPageStartingCache = page;
    ObjectSelection::lockImagesInPage(onPage, m_context.settings().lockImages);
}

// Lets a creation tool pick up an existing object of its kind instead of making another on top of
// it. Without a match under the pointer nothing changes and the press goes on; with one, a handle
// of the current selection is preferred to selecting anew.
bool MouseDispatch::pressOnOwnKind(qsizetype page)
{
    ObjectSelection::Items matching;
    for (const auto &item : ObjectSelection::objectsAt(m_context, page, m_downMouse, false))
        if (m_tool.matches(*item))
            matching.append(item);
    if (matching.isEmpty())
        return false;
    m_band.setHasSelectionRect(m_context, false);
    if (const auto grabbed = m_selection.controlPointItemAt(m_downMouse, m_context.scale())) {
        m_move.grabHandle(grabbed, m_downMouse);
        return true;
    }
    // Marked for redrawing before and after the change, to cover both the old selection's area and
    // the new one's.
    m_selection.selectionNeedsDisplay(m_context, page);
    m_selection.select({matching.last()});
    m_selection.selectionNeedsDisplay(m_context, page);
    // Arming lets the same press go on as a move, although the current tool is one that creates
    // objects.
    m_move.arm(m_downMouse);
    return true;
}

// The order of the tests is the rule here: a polygon's vertex, fine selection, an object of the
// tool's kind, an object's own editor, object selection, text, band, and last measuring or
// creating. An early return ends the press; the later blocks each ask the tool for themselves, so
// more than one of them can run.
void MouseDispatch::mouseDownInPage(const PointerEvent &event)
{
    const qsizetype page = m_context.firstPageInView();
    // The content's images are selectable like page objects.
    if (const auto onPage = m_context.page(page)) {
        onPage->processEmbeddedImages();
        lockImagesPreferentially(page, *onPage);
    }
    // The page points serve hit tests and the trackers; the window points are for the hand tool.
    m_downMouse = m_lastMouse = m_context.pagePoint(page, event.viewPoint);
    m_downWindowPoint = m_lastWindowPoint = event.windowPoint;
    // Anything left from an earlier gesture goes first, because a tracker that is not idle would
    // make the next drag a move or resize.
    m_move.reset();
    m_pressHandedOver = false;
    if (m_create.isCreating()) {
        // A polygon under creation: this press adds a vertex.
        m_create.addPolygonVertex(m_context, page, m_downMouse, event.clickCount, false);
        return;
    }
    m_context.resignViews();
    // The rectangle tool keeps its rectangle, since this press may be grabbing it further down.
    if (!m_tool.paletteItemSelectsRect())
        m_band.setHasSelectionRect(m_context, false);
    // A snapshot from before the press changes the selection. editOnPress gets it now and
    // editToolClick at the release, so both can tell an object selected earlier from one selected
    // by this press.
    m_previouslySelected = m_selection.items();
    if (m_tool.paletteItemSelectsFine())
        return;
    // The highlighter and scribble tools are left out, so they can draw over objects of their own
    // kind instead of picking them up.
    const bool ownKindTool = !m_tool.paletteItemSelectsRect() && !m_tool.paletteItemSelects()
        && !m_tool.paletteItemHighlightsText() && !m_tool.paletteItemIsScribbleTool();
    if (ownKindTool && pressOnOwnKind(page))
        return;

    const EditingSettings settings = m_context.settings();
    // Finding text under the press prepares the page's text: only the tools that use it ask.
    const bool asksForText = m_tool.selectsText() || (m_tool.paletteItemSelects() && settings.autoSwitchSelectionTool);
    const bool onText = asksForText && pressIsOnText(page);
    // Stays null while a modifier is held or when the text tool is on text, so null does not by
    // itself mean that no object is there.
    std::shared_ptr<RZPDFImprint> hit;
    if (!(onText && m_tool.paletteItemFillsFormAndSelectsText()) && event.clickCount >= 1 && event.noModifier()) {
        const auto hits = ObjectSelection::objectsAt(m_context, page, m_downMouse, true, m_tool.paletteItemSelects());
        hit = hits.isEmpty() ? nullptr : hits.last();
    }
    // Pictures move under the object tool only: a press on one under the text tool selects text.
    if (hit && m_tool.paletteItemFillsFormAndSelectsText() && RZImprintKinds::isPicture(hit->kind()))
        hit = nullptr;
    if (hit && m_clicks.editOnPress(m_context, page, m_downMouse, event, hit, m_previouslySelected)) {
        m_pressHandedOver = true;
        return;
    }
    // A link stays with the text tool, which follows it.
    if (m_tool.paletteItemFillsFormAndSelectsText() && hit && settings.autoSwitchSelectionTool
        && hit->kind() != ImprintKind::link)
        setPaletteItemSelects();
    // Shift or Command toggles, but not together with Option: Shift gives true, Shift with Option
    // false. Kept in a member because a band is resolved with it at the release.
    m_doToggle = (event.shift() || event.command()) && !event.option();
    // The tool is asked again, as the switch just above may have turned the text tool into the
    // object tool; the press that caused the switch then also selects the object and can move it.
    if (m_tool.paletteItemSelects() && !(onText && m_tool.paletteItemFillsFormAndSelectsText())) {
        // A handle starts a resize and a selected object arms a move. With neither, the move
        // tracker stays idle, and a drag becomes a band.
        const ObjectSelection::Hit result = m_selection.selectItemAt(m_context, page, m_downMouse, m_doToggle);
        if (result.controlPointItem)
            m_move.grabHandle(result.controlPointItem, m_downMouse);
        else if (result.selected)
            m_move.arm(m_downMouse);
    }
    // The reverse switch: the object tool pressed on text with no object there becomes the text
    // tool. The modifiers are tested here as well because hit is null whenever one is held.
    const bool switchToText = settings.autoSwitchSelectionTool && !hit && !event.option() && onText
        && m_tool.paletteItemSelects() && !event.shift() && !event.command();
    // Off text, over nothing or a content image, the highlighter skips the text block. The press
    // then does not set m_highlightWithinText and can go on to start a freehand stroke.
    const bool highlighterOffText = !onText && m_tool.paletteItemHighlightsText()
        && (!hit || hit->kind() == ImprintKind::contentImage);
    if (!highlighterOffText && (m_tool.selectsText() || switchToText)) {
        if (switchToText)
            m_tool.setPaletteState(ToolState::selectText);
        if (m_tool.paletteItemFillsFormAndSelectsText()
            && m_clicks.textToolPress(m_context, page, m_downMouse, event)) {
            m_pressHandedOver = true;
            return;
        }
        if (m_context.recognizesInsteadOfSelecting(page)) {
            m_pressHandedOver = true;
            return;
        }
        m_clicks.clearFocus(m_context);
        // Shift extends the selection, and the markup made from it may then be replaced by a
        // longer one. Without Shift a new selection begins and the last markup has to stay.
        if (!event.shift())
            m_stackedSelectionHighlight = false;
        // Set for every tool that gets here, not just the highlighter: mouseUpInPage finishes a
        // text selection only when this is true.
        m_highlightWithinText = true;
        m_text.press(m_context, int(page), m_downMouse, event);
    }
    if (m_tool.paletteItemSelectsRect()) {
        // The area to grab is the rectangle, cut down to the last selected object if there is one.
        // A rectangle from (0, 0) to (100, 100) and an object from (50, 50) to (150, 150) leave
        // (50, 50) to (100, 100).
        const QRectF r = m_band.selectionRect();
        const auto last = m_selection.lastSelected();
        m_band.grab(m_context, m_downMouse, last ? r.intersected(last->geometry().bounds()) : r, m_selection.hasSelection());
    }
    // Measuring runs through the band tracker and starts no new object. A page that cannot be had
    // passes null for its measurements.
    if (m_tool.paletteItemMeasures()) {
        const auto onPage = m_context.page(page);
        const auto pdfPage = onPage ? onPage->pdfPage() : nullptr;
        m_band.startMeasurement(page, m_downMouse, pdfPage ? pdfPage->measurements() : nullptr);
    }
    else if (m_tool.paletteItemIsTool(m_highlightWithinText))
        startCreating(page, event);
}

void MouseDispatch::startCreating(qsizetype page, const PointerEvent &event)
{
    const EditingSettings settings = m_context.settings();
    // The snapped point becomes both the object's origin and a polygon's first vertex; m_downMouse
    // itself stays unsnapped.
    const QPointF start = settings.snapToGrid ? SnapEngine::gridSnap(m_downMouse, settings.gridlineEvery) : m_downMouse;
    const auto document = m_context.document();
    const QBPDFPermissions permissions = document ? document->permissions() : QBPDFPermissions();
    // A document that allows changes to annotations alone still takes the tools that create
    // annotations. For others a message is shown and no object is begun.
    if (!permissions.canModify() && !(permissions.canModifyAnnotations() && m_tool.willCreateAnnotation())) {
        m_context.showMessage(QCoreApplication::translate("MouseDispatch", "This document does not allow changes."));
        return;
    }
    if (!m_create.begin(m_tool.paletteState(), m_context.page(page), start))
        return;
    // Styled as soon as the object exists, before a polygon gets its first vertex.
    if (m_styleNewObject)
        m_styleNewObject(*m_create.newCreateItem(), m_tool.paletteState());
    // The first vertex comes from here, with true as the last argument; later ones come from
    // mouseDownInPage with false.
    if (m_create.isPolygon())
        m_create.addPolygonVertex(m_context, page, start, event.clickCount, true);
}

// A null event is passed on rather than filtered out; toolChanged and forgetObjects use the same
// call with null to take the guides down.
void MouseDispatch::mouseMoved(const PointerEvent *event)
{
    if (m_tool.paletteItemIsTextTool() && m_context.settings().snapToGuides)
        m_snap.handleBaselineGuidesForTextImprint(m_context, m_tool, event);
}

void MouseDispatch::mouseDragged(const PointerEvent &event)
{
    // A link or note under the press follows the mouse itself until the release.
    if (m_context.pageCount() == 0 || !m_mouseButtonIsDown || m_pressHandedOver || m_clicks.hasMouseItem())
        return;
    // A highlighter stroke begun off text goes to mouseDraggedInPage, where it grows like any
    // other new object.
    if (m_tool.paletteItemFillsFormAndSelectsText() || (m_tool.paletteItemHighlightsText() && m_highlightWithinText))
        m_text.drag(m_context, event);
    else
        mouseDraggedInPage(event);
}

void MouseDispatch::mouseDraggedInPage(const PointerEvent &event)
{
    const qsizetype page = m_context.firstPageInView();
    const QPointF location = m_context.pagePoint(page, event.viewPoint);
    // Covers the extra step mouseUp sends at the release point. After a click without movement
    // that step ends here, the move tracker stays armed, and mouseUpInPage can treat the release
    // as a click.
    if (location == m_lastMouse)
        return;
    if (m_create.isCreating()) {
        m_create.grow(m_context, page, m_downMouse, location, event, m_tool, m_snap);
    } else if (m_tool.paletteItemIsHand()) {
        m_band.handDrag(m_context, event, m_downWindowPoint, m_lastWindowPoint);
    } else if (m_move.state() != MoveResizeTracker::State::idle && m_selection.hasSelection()
               && !m_band.hasSelectionRect()) {
        // A locked object holds the whole selection: the step is ignored, the press point kept.
        if (m_selection.containsLockedItem())
            return;
        m_move.drag(m_context, page, location, event);
    } else if (!m_tool.paletteItemSelectsFine()) {
        // Other tools reach this call too, measuring among them, but may not start a band.
        const bool mayStartBand = m_tool.paletteItemSelects() || m_tool.paletteItemSelectsRect();
        m_band.drag(m_context, location, m_lastMouse, event, mayStartBand,
                    m_tool.paletteItemSelectsRect() && m_selection.hasSelection());
        // Read again at each step, so the modifiers held at the end of the drag decide whether the
        // band toggles, not those at the press.
        if (m_band.hasSelectionRect() && m_tool.paletteItemSelects())
            m_doToggle = event.shift() || event.command();
    }
    m_lastMouse = location;
    m_lastWindowPoint = event.windowPoint;
}

void MouseDispatch::mouseUp(const PointerEvent &event)
{
    if (!m_mouseButtonIsDown)
        return;
    // Runs at every exit below, after the release has been handled, so receivers find the band in
    // its final state.
    const auto rectangleNews = qScopeGuard([this] {
        if (m_band.hasSelectionRect() != m_selectionRectAtPress)
            Q_EMIT selectionRectChanged();
    });
    // A last drag step at the release point (the text tools take theirs on release).
    if (!m_tool.selectsText())
        mouseDragged(event);
    // Cleared after the last drag step, which mouseDragged would otherwise ignore.
    m_mouseButtonIsDown = false;
    // A press handed over skips mouseUpInPage, so nothing is committed and no click is carried
    // out; just a mouse item still held gets its release.
    if (std::exchange(m_pressHandedOver, false)) {
        m_move.reset();
        // A button pressed acts as the mouse is let go.
        if (m_clicks.hasMouseItem()) {
            const qsizetype page = m_context.firstPageInView();
            m_clicks.releaseMouseItem(m_context, m_context.pagePoint(page, event.viewPoint), event.option());
        }
        return;
    }
    mouseUpInPage(event);
}

void MouseDispatch::mouseUpInPage(const PointerEvent &event)
{
    const qsizetype page = m_context.firstPageInView();
    m_snap.dropGuides(m_context);
    if (m_tool.paletteItemIsHand())
        m_band.handRelease(m_context, event, m_downWindowPoint);
    if (m_clicks.hasMouseItem()) {
        m_clicks.releaseMouseItem(m_context, m_context.pagePoint(page, event.viewPoint), event.option());
        // The press left a caret, which selects nothing.
        if (const auto &s = m_textSelection.stream(); s.startPage == s.endPage && s.startChar == s.endChar)
            m_textSelection.selectNoneText();
    } else if (m_tool.selectsText() && m_highlightWithinText) {
        // The release comes first because it takes the last drag step, and the markup has to cover
        // the finished selection.
        m_text.release(m_context, event);
        if (m_tool.paletteItemHighlightsText())
            markTextSelection();
    }
    // Still armed means no drag step moved the selection, so this may be a click. The chain below
    // carries out at most one result: a move or resize, then a new object, then a band, then the
    // click. A band that was itself being dragged is not committed.
    const bool armed = m_move.state() == MoveResizeTracker::State::armed;
    if (m_move.state() == MoveResizeTracker::State::moving || m_move.state() == MoveResizeTracker::State::resizing)
        m_move.release(m_context, page, event);
    else if (m_create.isCreating())
        finishCreating(page, event);
    else if (m_band.hasSelectionRect() && !m_band.draggingSelectionRect())
        commitBand(page);
    else if (armed && event.clickCount >= 1 && m_tool.paletteItemSelects() && event.noModifier())
        m_clicks.editToolClick(m_context, page, m_downMouse, event, m_previouslySelected, m_selection);
    m_previouslySelected.clear();
    m_move.reset();
    m_band.endPress();
    // Cleared at the end, because the text branch and finishCreating above still read it.
    m_highlightWithinText = false;
}

void MouseDispatch::finishCreating(qsizetype page, const PointerEvent &release)
{
    // The object first, then those made with it: all join the page as one step.
    auto made = m_create.finish(release);
    if (made.isEmpty())
        return;
    // A reference into the list, so replacing the item also replaces what addItems receives.
    auto &item = made.first();
    // Off text the highlighter marks with a stamp; the stroke itself is not added.
    if (item->kind() == ImprintKind::highlight && !m_highlightWithinText) {
        if (const auto stamp = CreationRules::highlightStamp(*item, m_context.page(page),
                                                                 m_context.settings().highlightColor))
            item = stamp;
    }
    // A refusal drops the object before it is on a page or in the undo history, and the tool stays
    // as it was.
    if (!m_context.editNewObject(item))
        return;
    PageObjectEdits::addItems(m_context.undoManager(), m_context.page(page), made, &m_selection);
    if (const auto document = m_context.document())
        document->setDocumentEdited(true);
    m_selection.selectionNeedsDisplay(m_context, page);
    // Without a query set, the tool counts as unlocked.
    const bool locked = m_toolLocked && m_toolLocked();
    // After a freehand mark the highlighter stays chosen even when unlocked, so several can be
    // drawn in a row. The switch to the object tool leaves the object selection as addItems left
    // it.
    if (!locked && (!m_tool.paletteItemHighlightsText() || m_highlightWithinText))
        setPaletteItemSelects();
}

void MouseDispatch::markTextSelection()
{
    const auto document = m_context.document();
    const TextSelection::Stream &s = m_textSelection.stream();
    // Negative positions and a mere caret mark nothing: a start and an end both at page 2,
    // character 5 stop here.
    if (!document || s.startPage < 0 || s.startChar < 0 || s.endChar < 0
        || (s.startPage == s.endPage && s.startChar == s.endChar))
        return;
    if (!document->permissions().canModify()) {
        m_context.showMessage(QCoreApplication::translate("MouseDispatch", "This document does not allow changes."));
        return;
    }
    // The flag does not show that the markup is still the latest step, so the step's name has to
    // match as well. Highlighting one word and then extending to three with Shift undoes the first
    // highlight and adds one for all three.
    qbpdf::UndoManager &undo = m_context.undoManager();
    // Only the markup this selection made is taken back, never another step.
    if (m_stackedSelectionHighlight && undo.canUndo() && undo.undoActionName() == TextMarkup::actionName(m_markupKind))
        undo.undo();
    const auto made = TextMarkup::markSelection(undo, m_textSelection, *document, m_markupKind,
                                                m_markupColor.value_or(m_context.settings().highlightColor));
    // Taken from the result, so a selection that produced no markup cannot cause an undo next
    // time.
    m_stackedSelectionHighlight = !made.isEmpty();
    if (m_stackedSelectionHighlight)
        document->setDocumentEdited(true);
    m_context.setNeedsDisplay();
}

bool MouseDispatch::addLinkFromSelection(const QString &actionName)
{
    const auto document = m_context.document();
    if (!document || !document->permissions().canModifyAnnotations())
        return false;
    qsizetype page = editingPage();
    QRectF rect = m_selection.hasSelection() ? m_selection.selectionBoundsRectanglePrecise() : QRectF();
    if (rect.isEmpty() && hasTextSelection()) {
        // A negative startPage means the character stream gives no page, and the selection's
        // rectangle supplies it.
        const TextSelection::Stream &stream = m_textSelection.stream();
        page = stream.startPage >= 0 ? stream.startPage : m_textSelection.rectangle().page;
        rect = m_textSelection.pathForCharSelectionInPage(int(page)).boundingRect();
    }
    if (rect.isEmpty() || page < 0 || page >= m_context.pageCount())
        return false;
    const auto onPage = m_context.page(page);
    const auto link = RZPDFAnnotationLink::linkWithType(RZPDFAnnotationLink::urlLink, rect.normalized(), onPage);
    if (!m_context.editNewObject(link))
        return false;
    // The tool in use is saved before the switch to the object tool replaces it. Both happen after
    // the sheet, so cancelling leaves the tool alone.
    m_tool.savePaletteState();
    setPaletteItemSelects();
    qbpdf::UndoManager &undo = m_context.undoManager();
    // The name is set after addItems and inside the group, so the whole step carries actionName.
    undo.beginUndoGrouping();
    PageObjectEdits::addItems(undo, onPage, {link}, &m_selection);
    undo.setActionName(actionName);
    undo.endUndoGrouping();
    document->setDocumentEdited(true);
    m_context.setNeedsDisplay();
    return true;
}

// Emits the signal itself, since mouseUp reports just the changes made by a press and release.
// Without a rectangle nothing is emitted.
void MouseDispatch::dropSelectionRect()
{
    if (!m_band.hasSelectionRect())
        return;
    m_band.setHasSelectionRect(m_context, false);
    m_context.setNeedsDisplay();
    Q_EMIT selectionRectChanged();
}

// The object tool turns the band into a selection, which has to be worked out before the band is
// cleared. Toggling is already part of the result, so select() can replace the old selection. The
// rectangle tool keeps its band.
void MouseDispatch::commitBand(qsizetype page)
{
    if (m_tool.paletteItemSelects()) {
        const auto items = m_selection.itemsSelectedBySelectionRect(m_context, page, m_band.selectionRect(), m_doToggle);
        m_band.setHasSelectionRect(m_context, false);
        m_selection.select(items);
    }
    m_context.setNeedsDisplay();
}

#include "moc_MouseDispatch.cpp"
