/*
 * Puts the thumbnail grid above a zoom slider and keeps the two in step. A slider move sets the
 * grid's zoom and stores it as the default, while a zoom change from the grid moves the slider
 * silently. The widget is built once; attach and detach only change the document the grid shows.
 */
#include "ui/sidebar/RZThumbnailsViewController.h"

#include "platform/UserDefaults.h"
#include "ui/sidebar/ThumbView.h"

#include <QCoreApplication>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

RZThumbnailsViewController::~RZThumbnailsViewController()
{
    detach();
}

QString RZThumbnailsViewController::title() const
{
    return QCoreApplication::translate("SidebarController", "Thumbnails");
}

QWidget *RZThumbnailsViewController::widget()
{
    if (m_widget)
        return m_widget;
    m_widget = new QWidget;
    m_widget->setObjectName(title());
    auto *layout = new QVBoxLayout(m_widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_view = new ThumbView;
    layout->addWidget(m_view, 1);
    m_slider = new QSlider(Qt::Horizontal);
    m_slider->setRange(0, 100);
    m_slider->setFocusPolicy(Qt::ClickFocus);
    // Set before the connections below, so that opening the pane does not write the stored
    // default.
    m_slider->setValue(sliderForZoom(m_view->currentZoom()));
    m_slider->setToolTip(QCoreApplication::translate("RZThumbnailsViewController", "Thumbnail Size"));
    layout->addWidget(m_slider);
    // The slider's zoom is also the one grids opened later start at.
    QObject::connect(m_slider, &QSlider::valueChanged, m_view, [view = m_view](int value) {
        // Slider value 50 gives 50 / 100 * 1.6 + 0.4 = 1.2. What is stored is the zoom read back
        // from the grid, after its own limits.
        view->setCurrentZoom(zoomForSlider(value));
        UserDefaults::standard().setObject(ThumbView::defaultZoomKey, view->currentZoom());
    });
    QObject::connect(m_view, &ThumbView::zoomChanged, m_slider, [slider = m_slider](double zoom) {
        // The slider has whole steps only. Unblocked, the rounded value would come back as a
        // slightly different zoom.
        const QSignalBlocker blocker(slider);
        slider->setValue(sliderForZoom(zoom));
    });
    return m_widget;
}

ThumbView *RZThumbnailsViewController::thumbView() const
{
    return m_view;
}

QMenu *RZThumbnailsViewController::pagesMenu() const
{
    return m_view ? m_view->contextMenu() : nullptr;
}

void RZThumbnailsViewController::attach(const SidebarContext &context)
{
    widget();
    m_view->setDocument(context.document, context.pageView, context.pageImages);
}

void RZThumbnailsViewController::detach()
{
    if (m_view)
        m_view->setDocument(nullptr, nullptr, nullptr);
}
