/*
 * Draws a document's pages as a scrolling grid of thumbnails and turns mouse and key input into
 * page selection and navigation. The layout places the cells, and the selection machine works out
 * what a press, drag or key does to the selection. Painting gathers pages whose image is absent or
 * out of date and asks the renderer for them; each answer repaints its cell. Two records, of
 * requested and of failed pages, keep repeated paints from asking again. Layout, scroll range and
 * selection must agree, so document, zoom and size changes go through relayout.
 */
#include "ui/sidebar/ThumbView.h"

#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "platform/UserDefaults.h"
#include "render/PageDrawing.h"
#include "render/RZPDFBackgroundPageRenderer.h"
#include "ui/pageview/RZPDFDocDisplay.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHash>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QUuid>
#include <algorithm>
#include <cmath>

namespace {

// The selection's and the focus's colour.
const QColor kFocusColor = QColor::fromRgbF(0.482f, 0.757f, 0.94f);
// A click holds off following the page view for this long, so the page view's own report of
// the page it went to does not undo a selection just made.
constexpr qint64 kFollowPauseMs = 50;
// An edited page's thumbnail waits this long after the last edit.
constexpr double kEditedDelaySeconds = 0.5;

QHash<QByteArray, QPointer<ThumbView>> &registry()
{
    static QHash<QByteArray, QPointer<ThumbView>> views;
    return views;
}

} // namespace

ThumbView::ThumbView(QWidget *parent) : QAbstractScrollArea(parent), m_token(QUuid::createUuid().toRfc4122())
{
    // The default is registered before the read, so a first run gets it. The stored value is
    // clamped because it may lie outside the zoom limits.
    UserDefaults::standard().registerDefaults({{defaultZoomKey, defaultZoom}});
    m_zoom = std::clamp(double(UserDefaults::standard().floatForKey(defaultZoomKey)), minimumZoom, maximumZoom);
    // Focus comes by a click: the page view keeps the keyboard as the window opens.
    setFocusPolicy(Qt::ClickFocus);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(20);
    registry().insert(m_token, this);
    // The hook is shared and can outlive the grid. Its functions capture this, which is why the
    // destructor empties them.
    m_viewHook = std::make_shared<PageArrayChange::View>();
    // Hands out a copy, so that later clicks in the grid do not change a selection someone has
    // kept.
    m_viewHook->pageSelection = [this] { return std::make_shared<const RZPageSelection>(m_selection.copy()); };
    m_viewHook->showSelection = [this](const PageListCommands::Selection &selection) {
        // A null selection clears the grid's own. A negative first page below means that no page
        // is selected, and the page view then stays put.
        setPageSelection(selection ? selection->copy() : RZPageSelection());
        if (m_pageView && m_selection.firstPageSelected() >= 0)
            m_pageView->goToPage(m_selection.firstPageSelected());
    };
    makeContextMenu();
}

ThumbView::~ThumbView()
{
    registry().remove(m_token);
    // Undo steps that outlive the grid restore the pages without it.
    m_viewHook->pageSelection = nullptr;
    m_viewHook->showSelection = nullptr;
    // The document is held weakly, so it may be gone already; then there is nothing left to
    // cancel.
    if (const auto document = m_document.lock(); document && m_renderer)
        m_renderer->cancelThumbnailGeneration(document->pages());
}

ThumbView *ThumbView::viewForToken(const QByteArray &token)
{
    // An unknown token, or one whose grid has been destroyed, gives null.
    return registry().value(token);
}

PageListCommands::View ThumbView::viewHook()
{
    return m_viewHook;
}

void ThumbView::setDocument(const std::shared_ptr<RZPDFDocument> &document, RZPDFDocDisplay *pageView,
                            RZPDFBackgroundPageRenderer *renderer)
{
    for (const auto &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    // Must come before the members are replaced: the old renderer is told to drop the old
    // document's pages.
    if (const auto previous = m_document.lock(); previous && m_renderer)
        m_renderer->cancelThumbnailGeneration(previous->pages());
    m_renderer = renderer;
    // These records tell pages apart by address. Kept over a change of document, they could match
    // a new page that happens to reuse an old one's address.
    m_requested.clear();
    m_requestedPages.clear();
    m_failed.clear();
    m_document = document;
    m_pageView = pageView;
    m_selection = RZPageSelection();
    if (document) {
        m_connections.append(connect(document.get(), &RZPDFDocument::pagesChanged, this, &ThumbView::pageChanged));
        for (auto signal : {&RZPDFDocument::pagesWereReordered, &RZPDFDocument::pagesWereSavedOrReverted})
            m_connections.append(connect(document.get(), signal, this, &ThumbView::relayout));
    }
    if (pageView)
        m_connections.append(connect(pageView, &RZPDFDocDisplay::startingPageInViewChanged, this, &ThumbView::followPageView));
    // Also right for a null document: the layout gets no pages and the selection is fitted to
    // none.
    relayout();
}

void ThumbView::setCurrentZoom(double zoom)
{
    zoom = std::clamp(zoom, minimumZoom, maximumZoom);
    // An unchanged zoom ends here without a signal, so a slider and a grid that update each other
    // come to rest.
    if (qFuzzyCompare(zoom, m_zoom))
        return;
    m_zoom = zoom;
    relayout();
    // The new zoom moves the cells, so the selected page is brought back into view. With no such
    // cell, scrollToPage does nothing.
    scrollToPage(m_selection.firstPageSelected());
    Q_EMIT zoomChanged(zoom);
}

void ThumbView::relayout()
{
    const auto document = m_document.lock();
    m_layout.setPageSizes(document ? PageGridLayout::pageSizesOf(*document) : QList<QSizeF>());
    m_layout.setZoom(m_zoom);
    const QSizeF size = m_layout.format(viewport()->width(), PageGridLayout::Facing::none);
    verticalScrollBar()->setPageStep(viewport()->height());
    // Content 1000.3 high in a viewport of 600 rounds up to 1001 and gives a range of 0 to 401.
    // Content that fits gives 0, and no scrolling.
    verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(size.height())) - viewport()->height()));
    // Runs after format, once the page count is current, because the selection may still name
    // pages that are gone.
    m_selection.makeFit(m_layout.pageCount());
    viewport()->update();
}

QPointF ThumbView::toGrid(const QPointF &viewportPoint) const
{
    // Only the height is shifted, as the grid never scrolls sideways. At scroll value 200,
    // viewport height 30 is grid height 230.
    return viewportPoint + QPointF(0, verticalScrollBar()->value());
}

QRectF ThumbView::visibleGrid() const
{
    return QRectF(toGrid(QPointF(0, 0)), QSizeF(viewport()->size()));
}

void ThumbView::scrollToPage(qint64 page)
{
    const QRectF cell = m_layout.rectForPage(page);
    if (cell.isNull())
        return;
    const QRectF visible = visibleGrid();
    QScrollBar *bar = verticalScrollBar();
    // Scrolls just far enough to show the cell with one line gap beside it; a cell wholly in view
    // leaves the bar alone. When a cell sticks out at both ends, its top wins.
    if (cell.top() < visible.top())
        bar->setValue(int(cell.top() - PageGridLayout::lineGap));
    else if (cell.bottom() > visible.bottom())
        bar->setValue(int(cell.bottom() + PageGridLayout::lineGap - viewport()->height()));
}

void ThumbView::setPageSelection(const RZPageSelection &selection)
{
    m_selection = selection.copy();
    m_selection.makeFit(m_layout.pageCount());
    scrollToPage(m_selection.firstPageSelected());
    viewport()->update();
}

QList<qint64> ThumbView::selectedIndexes() const
{
    return PageListCommands::selectedIndexes(m_selection, m_layout.pageCount());
}

bool ThumbView::hasPageSelected() const
{
    return !selectedIndexes().isEmpty();
}

void ThumbView::selectAll()
{
    // The range is a start and a length, so it runs from page 0 over the whole count.
    if (m_layout.pageCount() > 0)
        m_selection.select({0, qsizetype(m_layout.pageCount())});
    viewport()->update();
}

// --- Drawing ---

void ThumbView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().base());
    const auto document = m_document.lock();
    if (!document)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // From here on the painter works in grid coordinates, the same ones the layout uses for cells
    // and gaps.
    painter.translate(0, -verticalScrollBar()->value());
    if (m_layout.pageCount() == 0) {
        // An empty document: a dashed frame inside the bounds.
        QPen dashed(QColor::fromRgbF(0.25f, 0.25f, 0.25f));
        dashed.setDashPattern({3, 2});
        painter.setPen(dashed);
        painter.drawRect(QRectF(visibleGrid()).adjusted(2, 2, -2, -2));
        return;
    }
    // Cells only note what they lack. The renderer is asked once, after the drawing, with the
    // whole list.
    QList<std::shared_ptr<RZPDFPage>> missing;
    for (const PageGridLayout::Cell &cell : m_layout.cellsIn(visibleGrid()))
        drawCell(painter, cell, missing);
    const QColor focus = hasFocus() ? kFocusColor : palette().color(QPalette::Mid);
    if (m_selection.hasGapSelection()) {
        const QRectF gap = m_layout.gapRect(m_selection.gapSelectedAfterPage());
        QPen pen(focus, 3);
        pen.setDashPattern({1, 2 / 3.0});
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The frame is inset by 2 at each side. A gap 3 wide would come out at -1, so the width is
        // held at 1 or more.
        painter.drawRect(QRectF(gap.x() + 2, gap.y() - 2, std::max(gap.width() - 4, 1.0), gap.height() + 4));
    }
    if (m_selection.hasDragHighlightLocation()) {
        const QRectF gap = m_layout.gapRect(m_selection.dragHighlightLocation());
        painter.setPen(QPen(Qt::black, 5, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(gap.center().x(), gap.top()), QPointF(gap.center().x(), gap.bottom()));
    }
    // No delay is given: these pages are wanted now, and those already requested are left out.
    if (!missing.isEmpty())
        requestThumbnails(missing, std::nullopt);
}

void ThumbView::drawCell(QPainter &painter, const PageGridLayout::Cell &cell,
                         QList<std::shared_ptr<RZPDFPage>> &missing)
{
    // paintEvent keeps the document locked while it draws the cells, so this cannot be null.
    const auto document = m_document.lock();
    // The document may have lost pages since the last layout; cells beyond its end are not drawn.
    if (cell.page < 0 || cell.page >= document->pageCount())
        return;
    const auto page = document->pageAtIndex(cell.page);
    const bool selected = m_selection.selectsPage(cell.page);
    const QColor focus = hasFocus() ? kFocusColor : palette().color(QPalette::Mid);
    if (selected) {
        painter.setPen(QPen(focus, 3));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(cell.rect.adjusted(-2, -2, 2, 2));
    }
    // The white sheet is what shows until a thumbnail arrives, or for good if rendering fails.
    painter.fillRect(cell.rect, Qt::white);
    const std::optional<QImage> thumbnail = m_renderer ? m_renderer->cache().find(PageDrawing::thumbnailKey(*page))
                                                       : std::nullopt;
    if (thumbnail)
        painter.drawImage(cell.rect, *thumbnail);
    // An outdated thumbnail is drawn and still asked for again, so the old picture stays up until
    // the new one is ready. Pages that failed are left out, or each paint would repeat the
    // request.
    if ((!thumbnail || page->needsThumbnailRefresh()) && !m_failed.contains(page.get()))
        missing.append(page);
    painter.setPen(QPen(hasFocus() ? Qt::gray : Qt::lightGray, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(cell.rect);
    if (selected) {
        // The tint goes over the image, and at 0.3 opacity the page stays readable beneath it.
        QColor tint = focus;
        tint.setAlphaF(0.3f);
        painter.fillRect(cell.rect, tint);
    }
    // Numbers are shown when there is no page view to ask.
    if (!m_pageView || m_pageView->showPageNumbers()) {
        QFont font = painter.font();
        font.setPointSizeF(8);
        painter.setFont(font);
        painter.setPen(Qt::darkGray);
        const QString number = QString::number(cell.page + 1);
        const QRectF label = cell.rect.adjusted(0, 0, -3, -2);
        painter.drawText(label, Qt::AlignRight | Qt::AlignBottom, number);
    }
}

// --- Thumbnails ---

void ThumbView::requestThumbnails(const QList<std::shared_ptr<RZPDFPage>> &pages, std::optional<double> delay)
{
    QList<std::shared_ptr<RZPDFPage>> asked;
    for (const auto &page : pages) {
        // A delay means the page was edited, so it is asked for again even while a request is
        // pending. Without one, a pending page is skipped.
        if (delay || !m_requested.contains(page.get())) {
            m_requested.insert(page.get());
            m_requestedPages.append(page);
            asked.append(page);
        }
    }
    if (asked.isEmpty() || !m_renderer)
        return;
    // Width in device pixels: on a screen with ratio 2 the image is twice as wide as its logical
    // size, and stays sharp.
    const double width = thumbnailWidth * devicePixelRatioF();
    // The render may finish after the grid is gone. The QPointer is then null and the answer is
    // dropped.
    m_renderer->computeThumbnails(asked, width, delay, [view = QPointer<ThumbView>(this)](const std::shared_ptr<RZPDFPage> &page) {
        if (view)
            view->thumbnailDone(page);
    });
}

void ThumbView::thumbnailDone(const std::shared_ptr<RZPDFPage> &page)
{
    // Cleared whatever the outcome, so that the page can be asked for again later.
    m_requested.remove(page.get());
    // A render that gave nothing leaves an empty frame; it is not asked for again and again.
    if (!m_renderer || !m_renderer->cache().find(PageDrawing::thumbnailKey(*page)))
        m_failed.insert(page.get());
    const auto document = m_document.lock();
    // The page may have left the document while it was rendered. Its index is then -1 and no cell
    // is repainted.
    const qint64 index = document ? document->indexOfPage(page) : -1;
    const QRectF cell = m_layout.rectForPage(index);
    // The cell is moved from grid to viewport coordinates and widened a little for the lines drawn
    // around it.
    if (!cell.isNull())
        viewport()->update(cell.translated(0, -verticalScrollBar()->value()).toAlignedRect().adjusted(-3, -3, 3, 3));
}

void ThumbView::cancelOutOfSight()
{
    const auto document = m_document.lock();
    if (!document || m_requestedPages.isEmpty())
        return;
    QSet<qint64> inSight;
    for (const PageGridLayout::Cell &cell : m_layout.cellsIn(visibleGrid()))
        inSight.insert(cell.page);
    // If pages 3 to 8 were requested and 6 to 11 are now in sight, then 3, 4 and 5 are cancelled
    // and 6, 7 and 8 stay.
    QList<std::shared_ptr<RZPDFPage>> leaving;
    QList<std::weak_ptr<RZPDFPage>> staying;
    for (const auto &weak : std::as_const(m_requestedPages)) {
        const auto page = weak.lock();
        // thumbnailDone does not touch this list, so entries that were answered, or whose page is
        // gone, drop out here.
        if (!page || !m_requested.contains(page.get()))
            continue;
        if (inSight.contains(document->indexOfPage(page))) {
            staying.append(weak);
        } else {
            leaving.append(page);
            // Forgotten as a request, so that painting asks for the page again when it scrolls
            // back into sight.
            m_requested.remove(page.get());
        }
    }
    m_requestedPages = staying;
    if (!leaving.isEmpty() && m_renderer)
        m_renderer->cancelThumbnailGeneration(leaving);
}

void ThumbView::pageChanged(const PageChange &change)
{
    // A change without a page concerns no single thumbnail, so laying out the grid is enough.
    if (!change.page) {
        relayout();
        return;
    }
    // A page turned a quarter (or cropped) takes another frame: the grid is laid out again.
    if (const auto document = m_document.lock()) {
        const qint64 index = document->indexOfPage(change.page);
        if (index >= 0 && document->boundsOfPage(index).size() != m_layout.pageSize(index))
            relayout();
    }
    change.page->releaseCachedThumbnail();
    // An edit gives a page whose rendering failed another chance.
    m_failed.remove(change.page.get());
    requestThumbnails({change.page}, kEditedDelaySeconds);
}

void ThumbView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Cells are arranged by the viewport's width, so a new size can change their places as well as
    // the scroll range.
    relayout();
}

void ThumbView::scrollContentsBy(int, int)
{
    // Requests for pages that went out of sight are dropped first; the repaint then asks for those
    // that came in.
    cancelOutOfSight();
    viewport()->update();
}

// --- Selection ---

void ThumbView::followPageView(qint64 page)
{
    // A selection of several pages is also left alone, since scrolling the page view would
    // otherwise collapse it to one page.
    if ((m_lastClick.isValid() && m_lastClick.elapsed() < kFollowPauseMs) || m_selection.numberOfPagesSelected() > 1)
        return;
    // The page is already the only one selected, so the grid is not scrolled away from where the
    // user left it.
    if (m_selection.numberOfPagesSelected() == 1 && m_selection.selectsPage(page))
        return;
    m_selection.select({qsizetype(page), 1});
    scrollToPage(page);
    viewport()->update();
}

void ThumbView::selectionChanged()
{
    // Starts the pause that followPageView respects. Keys come through here too, so they hold it
    // off just as clicks do.
    m_lastClick.start();
    viewport()->update();
}

void ThumbView::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton)
        return;
    // The position is converted to grid coordinates first, since the layout knows nothing of
    // scrolling.
    const RZSignedRange hit = m_layout.hit(toGrid(event->position()));
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const auto press = m_machine.press(hit, modifiers.testFlag(Qt::ShiftModifier), modifiers.testFlag(Qt::ControlModifier));
    // A press on the selection may become a drag of its pages. One elsewhere makes later moves
    // extend or change the selection instead.
    m_mayDrag = press.onSelection;
    m_pressPoint = event->position().toPoint();
    if (press.goToPage && m_pageView)
        m_pageView->goToPage(*press.goToPage);
    selectionChanged();
}

void ThumbView::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    if (m_mayDrag) {
        // The distance is the sum of both directions: 6 across and 5 down counts as 11, which
        // starts a drag at a threshold of 10. Until then the selection stays as it is.
        if ((event->position().toPoint() - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
            m_mayDrag = false;
            startDrag();
        }
        return;
    }
    // Dragging past the edge scrolls the grid along.
    const int y = int(event->position().y());
    // The step grows with the distance: 12 above the top edge scrolls back by 12, 15 below the
    // bottom scrolls on by 15. The scroll bar keeps the value in range.
    if (y < 0)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + y);
    else if (y > viewport()->height())
        verticalScrollBar()->setValue(verticalScrollBar()->value() + y - viewport()->height());
    // Done after the scrolling, so that the hit is taken at the new scroll position.
    m_machine.dragTo(m_layout.hit(toGrid(event->position())));
    selectionChanged();
}

void ThumbView::mouseReleaseEvent(QMouseEvent *event)
{
    // While pages are being dragged, the release belongs to the drag and must not change the
    // selection.
    if (event->button() != Qt::LeftButton || m_dragging)
        return;
    m_mayDrag = false;
    // The machine may name a page to show once the button is up; without one, the page view stays.
    if (const auto page = m_machine.release(m_layout.hit(toGrid(event->position()))); page && m_pageView)
        m_pageView->goToPage(*page);
    selectionChanged();
}

bool ThumbView::event(QEvent *event)
{
    // The grid's keys are its own while it has the focus, before the window's shortcuts.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Delete) || key->key() == Qt::Key_Backspace || key->matches(QKeySequence::Cut)
            || key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Paste)
            || key->matches(QKeySequence::SelectAll)) {
            // Accepting the override makes Qt send the key here as an ordinary key press, which
            // keyPressEvent handles, in place of triggering a shortcut.
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void ThumbView::keyPressEvent(QKeyEvent *event)
{
    const qint64 count = m_layout.pageCount();
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    std::optional<ThumbSelectionMachine::Move> move;
    if (event->matches(QKeySequence::Delete) || event->key() == Qt::Key_Backspace)
        deleteSelected();
    else if (event->matches(QKeySequence::Cut))
        cut();
    else if (event->matches(QKeySequence::Copy))
        copy();
    else if (event->matches(QKeySequence::Paste))
        paste();
    else if (event->matches(QKeySequence::SelectAll))
        selectAll();
    else if (event->key() == Qt::Key_Home && m_pageView)
        m_pageView->goToFirstPage();
    else if (event->key() == Qt::Key_End && m_pageView)
        m_pageView->goToLastPage();
    else if (event->key() == Qt::Key_Down && shift) {
        // Beeps when there is no further page to take in. The grid then scrolls to the end that
        // moves: the last selected page going down, the first going up.
        if (!m_machine.selectNextPage(count))
            QApplication::beep();
        scrollToPage(m_selection.lastPageSelected());
    } else if (event->key() == Qt::Key_Up && shift) {
        if (!m_machine.selectPreviousPage())
            QApplication::beep();
        scrollToPage(m_selection.firstPageSelected());
    } else if (event->key() == Qt::Key_Down && m_pageView)
        m_pageView->pageDown();
    else if (event->key() == Qt::Key_Up && m_pageView)
        m_pageView->pageUp();
    else if (event->key() == Qt::Key_Left)
        move = ThumbSelectionMachine::Move::left;
    else if (event->key() == Qt::Key_Right)
        move = ThumbSelectionMachine::Move::right;
    else
        return QAbstractScrollArea::keyPressEvent(event);
    if (move) {
        // The target depends on the layout as well as the page count. Without a target there is
        // nowhere to go, and the beep says so.
        if (const auto target = m_machine.move(*move, count, m_layout)) {
            scrollToPage(*target);
            if (m_pageView)
                m_pageView->goToPage(*target);
        } else {
            QApplication::beep();
        }
    }
    // Reached only by keys handled above; the others returned early and do not start the pause.
    selectionChanged();
}

void ThumbView::contextMenuEvent(QContextMenuEvent *event)
{
    // popup returns at once, so the event handler does not wait for the menu to close.
    m_contextMenu->popup(event->globalPos());
}
