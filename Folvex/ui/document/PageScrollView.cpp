#include "ui/document/PageScrollView.h"

#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "render/PageImageService.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

namespace {

// Pages this far beyond the sight are asked for too, so that scrolling on finds them drawn.
constexpr qsizetype pagesBeyondSight = 1;
constexpr double minScale = 0.05;
constexpr double maxScale = 8;
const QColor placeholderColor(0xe8, 0xe8, 0xe8);
const QColor backgroundColor(0x80, 0x80, 0x80);

} // namespace

PageScrollView::PageScrollView(PageImageService &images, QWidget *parent)
    : QAbstractScrollArea(parent), m_images(images)
{
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // The column fits the view's width: a scroll bar that came and went would change that width,
    // and with it the column's height, back and forth.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

PageScrollView::~PageScrollView()
{
    m_delivery.close();
    forgetImages();
}

void PageScrollView::setDocument(const std::shared_ptr<RZPDFDocument> &document)
{
    m_document = document;
    reloadPages();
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
    if (pagesChanged || scale != m_layout.scale()) {
        // The same place of the column stays in sight.
        const double height = m_layout.size().height();
        const double fraction = height > 0 ? verticalScrollBar()->value() / height : 0;
        forgetImages();
        m_layout = PageColumnLayout(m_pageSizes, scale);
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
    const auto shown = m_shown.constFind(index);
    return shown != m_shown.cend() && !shown->image.isNull();
}

qsizetype PageScrollView::pendingRequests() const
{
    return std::count_if(m_shown.cbegin(), m_shown.cend(), [](const Shown &shown) { return shown.image.isNull(); });
}

void PageScrollView::removeZoomedCache()
{
    forgetImages();
    updateRequests();
    viewport()->update();
}

void PageScrollView::forgetImages()
{
    for (const Shown &shown : std::as_const(m_shown))
        shown.cancel.cancel();
    m_shown.clear();
    m_renderingSeq = (m_renderingSeq + 1) % 1000;
}

void PageScrollView::updateRequests()
{
    const auto [first, last] = visiblePages();
    const qsizetype from = std::max<qsizetype>(0, first - pagesBeyondSight);
    const qsizetype to = std::min(m_layout.pageCount(), last + pagesBeyondSight);
    for (auto shown = m_shown.begin(); shown != m_shown.end();) {
        if (shown.key() < from || shown.key() >= to) {
            shown->cancel.cancel();
            shown = m_shown.erase(shown);
        } else {
            ++shown;
        }
    }
    for (qsizetype index = from; index < to; ++index)
        if (!m_shown.contains(index))
            request(index, index >= first && index < last ? 1 : 0);
}

void PageScrollView::request(qsizetype index, int priority)
{
    const auto engine = m_pages.at(index)->pdfPage();
    if (!engine)
        return;
    Shown &shown = m_shown[index];
    shown.requestSeq = ++m_nextRequestSeq;
    PageImageRequest request;
    request.page = engine;
    request.scale = m_layout.scale() * devicePixelRatioF();
    request.priority = priority;
    request.cancel = shown.cancel;
    m_images.request(request, m_delivery.wrap<QImage>([this, index, seq = shown.requestSeq](const QImage &image) {
        imageArrived(index, seq, image);
    }));
}

void PageScrollView::imageArrived(qsizetype index, quint64 requestSeq, const QImage &image)
{
    const auto shown = m_shown.find(index);
    if (shown == m_shown.end() || shown->requestSeq != requestSeq)
        return;
    if (image.isNull()) {
        // The placeholder stays; the service logged why.
        return;
    }
    shown->image = image;
    shown->image.setDevicePixelRatio(devicePixelRatioF());
    viewport()->update(m_layout.pageRect(index).translated(-columnOffset()).toAlignedRect());
    Q_EMIT pageImageArrived(index);
}

void PageScrollView::pageShown(qsizetype index)
{
    if (m_shownOnce.at(index))
        return;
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
    for (qsizetype index = first; index < last; ++index) {
        const QRectF target = m_layout.pageRect(index).translated(-offset);
        const auto shown = m_shown.constFind(index);
        if (shown != m_shown.cend() && !shown->image.isNull())
            painter.drawImage(target, shown->image);
        else
            painter.fillRect(target, placeholderColor);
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
    const QPointF local = (point - rect.topLeft()) / m_layout.scale();
    m_pointerObserver(m_pages.at(index), {bounds.x() + local.x(), bounds.y() + bounds.height() - local.y()});
}
