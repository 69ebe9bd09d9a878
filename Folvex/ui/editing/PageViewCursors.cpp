/*
 * Chooses the pointer's shape over the page view from a list of cursor rectangles. Events and
 * signals that can change the answer call invalidate, and the list is worked out again by
 * CursorPolicy when the pointer next moves with m_stale set, so a run of scroll steps does not
 * cost a rebuild each. Each move then looks for the smallest rectangle under the pointer and sets
 * the viewport's cursor only if it differs from m_shown. Page text that CursorPolicy still needs
 * is read later, outside the mouse event.
 */
#include "ui/editing/PageViewCursors.h"

#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "model/view/editing/MouseDispatch.h"
#include "model/view/editing/PageViewContext.h"
#include "services/pageview/FineSelectionTool.h"
#include "ui/pageview/RZPDFDocDisplay.h"

#include <QBPDFKit/page/QBPDFPage.h>

#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <QScrollBar>
#include <QTimer>

namespace {

QCursor qtCursor(RZCursorTable::Cursor cursor)
{
    // An entry with a standard shape uses it; only the others are drawn from a bitmap, with the
    // hot spot from the same entry.
    const RZCursorTable::Entry entry = RZCursorTable::entry(cursor);
    if (entry.shape)
        return QCursor(*entry.shape);
    return QCursor(QPixmap::fromImage(RZCursorTable::bitmap(cursor)), entry.hotSpot.x(), entry.hotSpot.y());
}

} // namespace

PageViewCursors::PageViewCursors(RZPDFDocDisplay &display, const MouseDispatch &dispatch, const FineSelectionTool &fine)
    : QObject(&display), m_display(display), m_dispatch(dispatch), m_fine(fine)
{
    // Both objects are watched because mouse events arrive at the viewport and key events at the
    // view that has the focus.
    display.viewport()->installEventFilter(this);
    display.installEventFilter(this);
    const auto stale = [this] { invalidate(); };
    connect(&dispatch.toolState(), &ToolState::changed, this, stale);
    connect(&dispatch.selection(), &ObjectSelection::selectionChanged, this, stale);
    connect(&display, &RZPDFDocDisplay::scaleFactorInViewChanged, this, stale);
    connect(display.horizontalScrollBar(), &QScrollBar::valueChanged, this, stale);
    connect(display.verticalScrollBar(), &QScrollBar::valueChanged, this, stale);
}

bool PageViewCursors::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
        // locate is given a viewport position, so moves seen on the view itself are left out.
        if (watched == m_display.viewport())
            pointerMoved(m_display.locate(static_cast<QMouseEvent *>(event)->position()).view);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Resize:
        invalidate();
        break;
    default:
        break;
    }
    // Passes on the base class's answer, which is false, so watching does not keep an event from
    // its receiver.
    return QObject::eventFilter(watched, event);
}

void PageViewCursors::pointerMoved(QPointF viewPoint)
{
    if (m_stale)
        rebuild();
    const CursorRect *under = nullptr;
    for (const CursorRect &each : m_rects.rects()) {
        const double area = each.rect.width() * each.rect.height();
        // The smallest rectangle wins, so an 8 by 8 handle (64) beats the 200 by 100 object
        // (20000) around it. Between equal areas the earlier one stays.
        if (each.rect.contains(viewPoint) && (!under || area < under->rect.width() * under->rect.height()))
            under = &each;
    }
    if (!under) {
        // Forgetting the shown cursor lets show() set it again when the pointer returns to the
        // same rectangle.
        m_shown.reset();
        m_display.viewport()->unsetCursor();
    } else if (!std::holds_alternative<CurrentCursor>(under->cursor)) {
        show(under->cursor);
    }
}

// Must not be given a CurrentCursor, which has no cursor to set: std::get would throw.
// pointerMoved filters it out and so leaves the present cursor in place.
void PageViewCursors::show(const CursorChoice &choice)
{
    if (m_shown == choice)
        return;
    m_shown = choice;
    if (const auto *shape = std::get_if<Qt::CursorShape>(&choice))
        m_display.viewport()->setCursor(*shape);
    else
        m_display.viewport()->setCursor(qtCursor(std::get<RZCursorTable::Cursor>(choice)));
}

void PageViewCursors::rebuild()
{
    m_stale = false;
    ++m_rebuilds;
    CursorPolicy::Result result = CursorPolicy::resetCursorRects(state());
    m_rects = std::move(result.rects);
    const auto page = m_dispatch.context().page(cursorPage());
    // m_preparingText allows one pending read at a time, however often the list is rebuilt before
    // the timer fires.
    if (!result.needsSelectionPreparation || m_preparingText || !page)
        return;
    // The page's text is read once, after this event, and the rectangles follow.
    m_preparingText = true;
    // The page is held weakly, as it may be gone when the timer fires; with this object as
    // context, the call is dropped if the object is destroyed first.
    QTimer::singleShot(0, this, [this, weakPage = std::weak_ptr<RZPDFPage>(page)] {
        // Cleared before the page is tested, so a page that has gone does not block later reads.
        m_preparingText = false;
        const auto page = weakPage.lock();
        if (const auto pdfPage = page ? page->pdfPage() : nullptr)
            CursorPolicy::computeSelectables(*pdfPage);
        invalidate();
    });
}

qsizetype PageViewCursors::cursorPage() const
{
    const qsizetype working = m_dispatch.context().firstPageInView();
    // The first page in view is used while it is in sight, otherwise the page nearest the centre.
    return m_display.pagesInSight().contains(working) ? working : m_display.pageClosestToCenter();
}

CursorState PageViewCursors::state() const
{
    PageViewContext &context = m_dispatch.context();
    const qsizetype page = cursorPage();
    CursorState state;
    state.paletteState = m_dispatch.toolState().paletteState();
    state.visibleRect = m_display.visibleRect();
    state.bounds = state.visibleRect;
    state.pageRect = context.viewRectForPage(page);
    state.scale = m_display.viewToViewport().m11();
    // Asks for the keys held now, since the state kept from the last event can be out of date.
    state.modifiers = QGuiApplication::queryKeyboardModifiers();
    state.pressedButtons = QGuiApplication::mouseButtons();
    state.draggingSelectionRect = m_dispatch.band().draggingSelectionRect();
    if (m_dispatch.band().hasSelectionRect())
        state.selectionRect = m_dispatch.band().selectionRect();
    if (const auto last = m_dispatch.selection().lastSelected())
        state.lastSelectedBounds = last->geometry().drawnBounds();
    state.editingPage = context.page(page);
    state.useDetectedLinks = context.settings().useDetectedLinks;
    state.creatingItem = m_dispatch.creation().isCreating();
    state.highlightWithinText = m_dispatch.highlightWithinText();
    state.draggingControlPoint = m_dispatch.moveTracker().state() == MoveResizeTracker::State::resizing;
    // Selecting tools offer the selected objects; any other tool offers the objects that match it.
    state.selectedObjects = m_dispatch.toolState().paletteItemSelects() ? m_dispatch.selection().items()
                                                                         : m_dispatch.imprintsMatchingPaletteState();
    // cursorPage may have fallen back to the centre page, and the fine selection's bounds are
    // passed only for the first page in view.
    if (page == context.firstPageInView())
        state.fineSelectionBounds = m_fine.selectedBounds();
    return state;
}
