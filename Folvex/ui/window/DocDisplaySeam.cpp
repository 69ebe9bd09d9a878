#include "ui/window/DocDisplaySeam.h"

#include "model/view/ViewSettings.h"
#include "ui/pageview/RZPDFDocDisplay.h"

DocDisplaySeam::DocDisplaySeam(RZPDFDocDisplay *view)
    : m_view(view)
{
    m_pageChanged = QObject::connect(m_view, &RZPDFDocDisplay::startingPageInViewChanged, m_view, [this](qint64 index) {
        if (m_observer)
            m_observer(index);
    });
}

DocDisplaySeam::~DocDisplaySeam()
{
    QObject::disconnect(m_pageChanged);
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
    return std::max<qint64>(0, m_view->viewSettings().startPage);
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
}
