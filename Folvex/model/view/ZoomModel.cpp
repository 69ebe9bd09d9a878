#include "model/view/ZoomModel.h"

#include <algorithm>
#include <cmath>

void ZoomModel::setZoom(float zoom)
{
    if (std::isnan(zoom))
        return;
    zoom = std::min(zoom, kMaximumZoom);
    if (double(zoom) < double(kMinimumZoom))
        zoom = kMinimumZoom;
    m_zooms[index(m_viewState)] = zoom;
    m_fit = Fit::none;
}

void ZoomModel::zoomIn()
{
    setZoom(float(double(zoom()) * kZoomStep));
}

void ZoomModel::zoomOut()
{
    setZoom(float(double(zoom()) / kZoomStep));
}

bool ZoomModel::isZoomInOK() const
{
    return double(zoom()) * kLimitTolerance < double(kMaximumZoom);
}

bool ZoomModel::isZoomOutOK() const
{
    return double(zoom()) / kLimitTolerance > double(kMinimumZoom);
}

void ZoomModel::magnify(double magnification)
{
    setZoom(float((magnification + 1) * double(zoom())));
}

void ZoomModel::zoomToRect(const QRectF &rect, QSizeF scrollFrame)
{
    if (rect.isEmpty())
        return;
    // The whole rectangle fits: its longer direction alone could leave a nearly square one
    // taller than the sight. The frame counts screen units, which the viewing scale enlarges
    // on top of the zoom.
    const double fit = std::min(scrollFrame.width() / rect.width(), scrollFrame.height() / rect.height());
    setZoom(float(fit / double(m_viewingScale)));
}

void ZoomModel::zoomToFit(QSizeF contentSize, QSizeF pageSize)
{
    setZoom(zoomForFit(contentSize, pageSize, false));
    m_fit = Fit::page;
}

void ZoomModel::zoomToWidth(QSizeF contentSize, QSizeF pageSize)
{
    setZoom(zoomForFit(contentSize, pageSize, true));
    m_fit = Fit::width;
}

float ZoomModel::zoomForFit(QSizeF contentSize, QSizeF pageSize, bool fillWidth) const
{
    const double contentWidth = std::max(contentSize.width(), 1.0);
    const double contentHeight = std::max(contentSize.height(), 1.0);
    const double pageWidth = pageSize.width();
    const double pageHeight = pageSize.height();
    const double scale = double(m_viewingScale);
    double zoom = double(this->zoom());
    // Past either limit by a step the answer is clamped anyway: the loops stop there, so a page
    // without area (which never fits or never stops fitting) cannot hold them.
    const auto inRange = [&zoom] {
        return zoom >= double(kMinimumZoom) / kZoomStep && zoom <= double(kMaximumZoom) * kZoomStep;
    };

    // The content measured in page units at the current zoom.
    double widthInPage = contentWidth / (scale * zoom);
    double heightInPage = contentHeight / (scale * zoom);
    if (widthInPage / pageWidth < 1 || (!fillWidth && heightInPage / pageHeight < 1)) {
        // Too big: shrink until it fits.
        while (inRange() && (pageWidth > widthInPage || (!fillWidth && pageHeight > heightInPage))) {
            zoom /= kZoomStep;
            widthInPage *= kZoomStep;
            heightInPage *= kZoomStep;
        }
        return float(zoom);
    }
    // Fits: grow while the next step still fits, then take the last step back.
    double widthInView = pageWidth * zoom * scale;
    double heightInView = pageHeight * zoom * scale;
    do {
        widthInView *= kZoomStep;
        heightInView *= kZoomStep;
        zoom *= kZoomStep;
    } while (inRange() && contentWidth > widthInView && (fillWidth || contentHeight > heightInView));
    return float(zoom / kZoomStep);
}

QSizeF ZoomModel::fitPageSize(const PageLayout &layout)
{
    if (layout.pageCount() == 0)
        return PageLayout::defaultPageSizeWhenNone();
    if (layout.viewState() == ViewState::facing) {
        const QSizeF pair = layout.boundsOfFacingPage(layout.startingPageInView()).size();
        return {pair.width() + PageLayout::kPageGap, pair.height()};
    }
    return layout.pageSize(layout.startingPageInView());
}
