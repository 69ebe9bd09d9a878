#pragma once

#include "model/view/PageLayout.h"

#include <QRectF>
#include <QSizeF>
#include <array>

// The page view's zoom: one factor per view state, kept within 0.15 … 16, stepped by 1.1, set
// to actual size, 150 %, or to fit the page or its width into the visible area. The view's
// frame is its bounds scaled by the zoom times the viewing scale. A plain value; main thread.
class ZoomModel
{
public:
    static constexpr float kMinimumZoom = 0.15f;
    static constexpr float kMaximumZoom = 16.0f;
    static constexpr double kZoomStep = 1.1;
    // The limits hold within this factor, so a zoom a rounding away from a limit is at it.
    static constexpr double kLimitTolerance = 1.001;

    // What a live resize keeps doing.
    enum class Fit : quint32 { none = 0, page = 1, width = 2 };

    // The zoom of the current view state.
    float zoom() const { return m_zooms[index(m_viewState)]; }
    // Clamps into the limits, stores it for the current view state and ends fitting.
    void setZoom(float zoom);
    ViewState viewState() const { return m_viewState; }
    // Switches to the zoom kept for that state.
    void setViewState(ViewState state) { m_viewState = state; }
    float viewingScale() const { return m_viewingScale; }
    void setViewingScale(float scale) { m_viewingScale = scale; }
    // Viewing scale times zoom: view units per point.
    double currentViewingScale() const { return double(m_viewingScale) * double(zoom()); }
    Fit zoomToFit() const { return m_fit; }
    // Only for restoring a stored state; the fit commands set it themselves.
    void setZoomToFit(Fit fit) { m_fit = fit; }

    void zoomIn();
    void zoomOut();
    bool isZoomInOK() const;
    bool isZoomOutOK() const;
    void zoomActualSize() { setZoom(1.0f); }
    void zoomTo150Percent() { setZoom(1.5f); }
    // A pinch: magnification 0 keeps the zoom, 1 doubles it.
    void magnify(double magnification);
    // The zoom tool's rectangle (view units) just fits the scroll view's frame (screen units) at
    // the viewing scale.
    void zoomToRect(const QRectF &rect, QSizeF scrollFrame);

    // Fits the page (or the pair with its gap, as the caller measures it) into the content
    // size, in screen units, and keeps fitting on resize: by whole steps of 1.1 from the
    // current zoom.
    void zoomToFit(QSizeF contentSize, QSizeF pageSize);
    void zoomToWidth(QSizeF contentSize, QSizeF pageSize);
    // The zoom, in steps of 1.1 from the current one, at which the page just fits the content
    // (only its width with `fillWidth`). Always ends, also for a page without area.
    float zoomForFit(QSizeF contentSize, QSizeF pageSize, bool fillWidth) const;
    // The page size the fit commands measure: the starting page, or its pair plus the gap.
    static QSizeF fitPageSize(const PageLayout &layout);

private:
    static size_t index(ViewState state) { return state == ViewState::facing ? 1 : 0; }

    std::array<float, 2> m_zooms{1.0f, 1.0f};
    ViewState m_viewState = ViewState::single;
    float m_viewingScale = 1.0f;
    Fit m_fit = Fit::none;
};
