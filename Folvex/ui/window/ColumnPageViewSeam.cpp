/*
 * Adapts a scrolling page column to the page view interface. The current page is not stored but
 * worked out from the scroll position, and paging is done by scrolling, so the scroll bar's signal
 * is the one path by which the observer hears of a change.
 */
#include "ui/window/ColumnPageViewSeam.h"

#include "ui/document/PageScrollView.h"

#include <QScrollBar>

ColumnPageViewSeam::ColumnPageViewSeam(PageScrollView *view)
    : m_view(view)
{
    m_scrolled = QObject::connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, m_view, [this] {
        const qint64 page = currentPage();
        // The new page is stored even without an observer, and scrolling within one page reports
        // nothing.
        if (page != std::exchange(m_lastPage, page) && m_observer)
            m_observer(page);
    });
}

ColumnPageViewSeam::~ColumnPageViewSeam()
{
    QObject::disconnect(m_scrolled);
}

QWidget *ColumnPageViewSeam::widget()
{
    return m_view;
}

qint64 ColumnPageViewSeam::pageCount() const
{
    return m_view->columnLayout().pageCount();
}

qint64 ColumnPageViewSeam::currentPage() const
{
    // The page that meets the line just below the gap at the top of the view.
    const double line = m_view->verticalScrollBar()->value() + PageColumnLayout::gap;
    const auto [first, last] = m_view->columnLayout().pagesBetween(line, line + 1);
    // An empty range means the line meets no page, so the first visible page is used.
    return first < last ? first : m_view->visiblePages().first;
}

void ColumnPageViewSeam::goToPage(qint64 index)
{
    if (pageCount() == 0)
        return;
    // Clamping makes pageDown on the last page stay there.
    const QRectF page = m_view->columnLayout().pageRect(std::clamp<qint64>(index, 0, pageCount() - 1));
    // Stopping half a gap above the page puts currentPage's line half a gap inside it.
    m_view->verticalScrollBar()->setValue(int(page.top() - PageColumnLayout::gap / 2));
}

// A page at a time.
void ColumnPageViewSeam::pageDown()
{
    goToPage(currentPage() + 1);
}

void ColumnPageViewSeam::pageUp()
{
    goToPage(std::max<qint64>(0, currentPage() - 1));
}

double ColumnPageViewSeam::zoom() const
{
    return m_view->columnLayout().scale();
}

// The column always fits the view's width.
void ColumnPageViewSeam::setZoom(double) {}

void ColumnPageViewSeam::setCurrentPageObserver(std::function<void(qint64)> observer)
{
    m_observer = std::move(observer);
    // Taken as the baseline, so the observer is called only for later changes.
    m_lastPage = currentPage();
}
