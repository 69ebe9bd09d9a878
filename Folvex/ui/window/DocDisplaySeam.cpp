/*
 * Adapts RZPDFDocDisplay to the page view interface by forwarding paging, zoom and view settings
 * straight to the view. What it adds is change reporting: three view signals run one check, which
 * compares the current page with the last one seen and calls the observer only when they differ.
 */
#include "ui/window/DocDisplaySeam.h"

#include "model/view/ViewSettings.h"
#include "ui/pageview/RZPDFDocDisplay.h"

#include <QScrollBar>

#include <utility>

DocDisplaySeam::DocDisplaySeam(RZPDFDocDisplay *view)
    : m_view(view)
{
    // Scrolling moves the page nearest the middle of the sight; paging one page at a time moves the
    // starting page without scrolling.
    const auto check = [this] {
        const qint64 page = currentPage();
        // The exchange records the page before the observer runs, so several signals for one move
        // report it once.
        if (page != std::exchange(m_lastPage, page) && m_observer)
            m_observer(page);
    };
    m_connections = {QObject::connect(m_view, &RZPDFDocDisplay::startingPageInViewChanged, m_view, check),
                     QObject::connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, m_view, check),
                     QObject::connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, m_view, check)};
}

DocDisplaySeam::~DocDisplaySeam()
{
    // The handlers capture this but have the view as their context, so they would otherwise
    // outlive the seam.
    for (const QMetaObject::Connection &connection : m_connections)
        QObject::disconnect(connection);
}

QWidget *DocDisplaySeam::widget()
{
    return m_view;
}

qint64 DocDisplaySeam::pageCount() const
{
    return m_view->layout().pageCount();
}

qint64 DocDisplaySeam::currentPage() const
{
    return m_view->pageInView();
}

void DocDisplaySeam::goToPage(qint64 index)
{
    m_view->goToPage(index);
}

void DocDisplaySeam::pageDown()
{
    m_view->pageDown();
}

void DocDisplaySeam::pageUp()
{
    m_view->pageUp();
}

double DocDisplaySeam::zoom() const
{
    return m_view->zoom();
}

void DocDisplaySeam::setZoom(double zoom)
{
    // Narrowed to float, so 1.1 reaches the view as about 1.10000002.
    m_view->setZoom(float(zoom));
}

ViewSettings DocDisplaySeam::viewSettings() const
{
    return m_view->viewSettings();
}

void DocDisplaySeam::applyViewSettings(const ViewSettings &settings)
{
    m_view->applyViewSettings(settings);
}

void DocDisplaySeam::setCurrentPageObserver(std::function<void(qint64)> observer)
{
    m_observer = std::move(observer);
    // Setting an observer does not call it; the page shown now is the baseline.
    m_lastPage = currentPage();
}
