/*
 * Lays pages out in a column scaled to the view's width and paints the ones in sight. Painting
 * drives the image requests: paintEvent draws from the renderer's cache and asks for each page
 * image found lacking, and imageArrived repaints that page. Scrolling cancels the requests of
 * pages that left the sight, while a new scale cancels them all and leaves the next paint to ask
 * again. Page sizes, shown marks and requests refer to pages by their index in m_pages.
 */
#include "ui/document/PageScrollView.h"

#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "render/PageDrawing.h"
#include "render/RZPDFBackgroundPageRenderer.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>

namespace {

constexpr double minScale = 0.05;
constexpr double maxScale = 8;
const QColor backgroundColor(0x80, 0x80, 0x80);

} // namespace

PageScrollView::PageScrollView(RZPDFBackgroundPageRenderer &renderer, QWidget *parent)
    : QAbstractScrollArea(parent), m_renderer(renderer)
{
    // Without tracking, Qt reports moves only while a button is held, and the pointer observer
    // would hear nothing of hovering.
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // The column fits the view's width: a scroll bar that came and went would change that width,
    // and with it the column's height, back and forth.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

PageScrollView::~PageScrollView()
{
    dropRequests();
}

void PageScrollView::setDocument(const std::shared_ptr<RZPDFDocument> &document)
{
    m_document = document;
    reloadPages();
    // relayout carries the old place over as a fraction, so the jump to the top comes after it.
    verticalScrollBar()->setValue(0);
}

void PageScrollView::reloadPages()
{
    m_pages = m_document ? m_document->pages() : QList<std::shared_ptr<RZPDFPage>>();
    m_pageSizes.clear();
    m_pageSizes.reserve(m_pages.size());
    for (const auto &page : std::as_const(m_pages))
        m_pageSizes.append(page->bounds().size());
    m_shownOnce = QList<bool>(m_pages.size(), false);
    relayout(true);
}

// The widest page sets the scale for all: 612 points in a room of 918 pixels give 1.5. A view
// narrower than its two gaps makes the room negative, and the clamp then yields the minimum.
double PageScrollView::fitWidthScale() const
{
    double widest = 0;
    for (const QSizeF &size : m_pageSizes)
        widest = std::max(widest, size.width());
    if (widest <= 0)
        return 1;
    const double room = viewport()->width() - 2 * PageColumnLayout::gap;
    return std::clamp(room / widest, minScale, maxScale);
}

void PageScrollView::relayout(bool pagesChanged)
{
    const double scale = fitWidthScale();
    // A change of height alone gives the same scale, so the images and requests stay good and only
    // the scroll ranges move.
    if (pagesChanged || scale != m_layout.scale()) {
        // The same place of the column stays in sight.
        const double height = m_layout.size().height();
        // Position 500 in a column 2000 high is 0.25, which becomes 750 when the new column is
        // 3000 high.
        const double fraction = height > 0 ? verticalScrollBar()->value() / height : 0;
        dropRequests();
        // The images drawn at the old scale stay on show until their replacements arrive.
        if (!pagesChanged)
            for (const auto &page : std::as_const(m_pages))
                page->setNeedsCacheRefresh(true);
        m_layout = PageColumnLayout(m_pageSizes, scale);
        // The ranges come first, as setValue clamps to the range in force.
        updateScrollBars();
        verticalScrollBar()->setValue(int(fraction * m_layout.size().height()));
    } else {
        updateScrollBars();
    }
    updateRequests();
    viewport()->update();
}

void PageScrollView::updateScrollBars()
{
    const QSize column = m_layout.size().toSize();
    const QSize sight = viewport()->size();
    verticalScrollBar()->setRange(0, std::max(0, column.height() - sight.height()));
    verticalScrollBar()->setPageStep(sight.height());
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setRange(0, std::max(0, column.width() - sight.width()));
    horizontalScrollBar()->setPageStep(sight.width());
}

// Adding this to a viewport point gives its place in the column. With a view 800 wide and a column
// of 600 the margin is 100, so x is -100 and viewport x 150 is column x 50.
QPointF PageScrollView::columnOffset() const
{
    // A column narrower than the view is centred in it.
    const double margin = std::max(0.0, (viewport()->width() - m_layout.size().width()) / 2);
    return {horizontalScrollBar()->value() - margin, double(verticalScrollBar()->value())};
}

std::pair<qsizetype, qsizetype> PageScrollView::visiblePages() const
{
    const double top = verticalScrollBar()->value();
    return m_layout.pagesBetween(top, top + viewport()->height());
}

bool PageScrollView::hasImage(qsizetype index) const
{
    return m_renderer.cache().find(PageDrawing::pageImageKey(*m_pages.at(index))).has_value();
}

void PageScrollView::removeZoomedCache()
{
    dropRequests();
    viewport()->update();
}

void PageScrollView::dropRequests()
{
    QList<std::shared_ptr<RZPDFPage>> pages;
    for (const qsizetype index : std::as_const(m_requested))
        pages.append(m_pages.at(index));
    m_renderer.cancelCacheGeneration(pages);
    m_requested.clear();
    m_renderingSeq.advance();
}

void PageScrollView::updateRequests()
{
    const auto [first, last] = visiblePages();
    QList<std::shared_ptr<RZPDFPage>> gone;
    for (auto index = m_requested.begin(); index != m_requested.end();) {
        if (*index < first || *index >= last) {
            gone.append(m_pages.at(*index));
            index = m_requested.erase(index);
        } else {
            ++index;
        }
    }
    // The sequence number stays put here, since the requests for pages still in sight have to
    // remain valid.
    m_renderer.cancelCacheGeneration(gone);
}

void PageScrollView::request(qsizetype index)
{
    // A page the renderer cannot draw is asked for once while it stays in sight.
    if (m_requested.contains(index))
        return;
    m_requested.insert(index);
    m_renderer.computeCache(m_pages.at(index), m_layout.scale() * devicePixelRatioF(), this,
                            [view = QPointer(this), index](const QImage &) {
                                if (view)
                                    view->imageArrived(index);
                            });
}

void PageScrollView::imageArrived(qsizetype index)
{
    m_requested.remove(index);
    viewport()->update(m_layout.pageRect(index).translated(-columnOffset()).toAlignedRect());
    Q_EMIT pageImageArrived(index);
}

void PageScrollView::pageShown(qsizetype index)
{
    if (m_shownOnce.at(index))
        return;
    // Marked before the hook runs, so a repaint the hook sets off does not call it again. Pages
    // are marked even with no hook set.
    m_shownOnce[index] = true;
    if (m_pageShown)
        m_pageShown(m_pages.at(index));
}

void PageScrollView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), backgroundColor);
    const QPointF offset = columnOffset();
    const QRectF exposed = QRectF(event->rect()).translated(offset);
    const auto [first, last] = m_layout.pagesBetween(exposed.top(), exposed.bottom());
    PageDrawContext context;
    // Images are measured in device pixels, while the painter's transform below works in logical
    // ones and takes the layout scale alone.
    context.scale = m_layout.scale() * devicePixelRatioF();
    context.pageView = true;
    for (qsizetype index = first; index < last; ++index) {
        RZPDFPage &page = *m_pages.at(index);
        painter.save();
        painter.translate(m_layout.pageRect(index).topLeft() - offset);
        // Combined with the translation above; replacing it would lose the page's place in the
        // column.
        painter.setTransform(PageDrawing::pageToView(PageDrawing::drawableBounds(page), m_layout.scale()), true);
        const PageDrawing::PageDrawResult drawn = PageDrawing::drawPage(painter, page, context, m_renderer.cache());
        painter.restore();
        if (drawn.needsPageImage)
            request(index);
        pageShown(index);
    }
}

void PageScrollView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout(false);
}

void PageScrollView::scrollContentsBy(int, int)
{
    // Only cancelling happens here; pages that came into sight are asked for by the repaint.
    updateRequests();
    viewport()->update();
}

void PageScrollView::keyPressEvent(QKeyEvent *event)
{
    QScrollBar *bar = verticalScrollBar();
    switch (event->key()) {
    case Qt::Key_Home:
        bar->triggerAction(QAbstractSlider::SliderToMinimum);
        break;
    case Qt::Key_End:
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
        break;
    case Qt::Key_PageUp:
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        break;
    case Qt::Key_PageDown:
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

void PageScrollView::mouseMoveEvent(QMouseEvent *event)
{
    QAbstractScrollArea::mouseMoveEvent(event);
    if (!m_pointerObserver)
        return;
    const QPointF point = event->position() + columnOffset();
    const qsizetype index = m_layout.pageAt(point);
    if (index < 0)
        return;
    // Into the page's space: points from its bottom-left corner, y up.
    const QRectF rect = m_layout.pageRect(index);
    const QRectF bounds = m_pages.at(index)->bounds();
    // At scale 1.5, a point 150 right of and 300 below the page's top-left corner is 100 and 200
    // points in; on bounds of 612 by 792 at the origin the observer gets (100, 592).
    const QPointF local = (point - rect.topLeft()) / m_layout.scale();
    m_pointerObserver(m_pages.at(index), {bounds.x() + local.x(), bounds.y() + bounds.height() - local.y()});
}
