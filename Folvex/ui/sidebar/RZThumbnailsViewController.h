#pragma once

#include "ui/sidebar/SidebarPane.h"

#include <QPointer>
#include <cmath>

class QMenu;
class QSlider;
class ThumbView;

// The sidebar's first tab: the document's pages in small (ThumbView), with a zoom slider below
// them running from 0.4 to 2 times the thumbnails' size. Main thread.
class RZThumbnailsViewController : public SidebarPane
{
public:
    RZThumbnailsViewController() = default;
    ~RZThumbnailsViewController() override;

    QString title() const override;
    QWidget *widget() override;
    void attach(const SidebarContext &context) override;
    void detach() override;

    ThumbView *thumbView() const;
    // The page commands of the grid, for the window's Pages menu.
    QMenu *pagesMenu() const;

    // The slider's 0…100 and the zoom factor it stands for.
    static double zoomForSlider(int value) { return value / 100.0 * 1.6 + 0.4; }
    static int sliderForZoom(double zoom) { return int(std::lround((zoom - 0.4) / 1.6 * 100)); }

private:
    QPointer<QWidget> m_widget;
    QPointer<ThumbView> m_view;
    QPointer<QSlider> m_slider;
};
