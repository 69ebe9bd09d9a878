#include "render/MagnifierModel.h"

#include <algorithm>

namespace {

// One coordinate of the area's centre: the location, kept half the area inside the far edge and
// at least half the area from 0.
double centred(double location, double boundsMax, double halfArea)
{
    const double centre = std::min(boundsMax - halfArea, location);
    return centre <= halfArea ? halfArea : centre;
}

// Page space is y up: the rectangle's far edges by their min/max names.
double maxX(const QRectF &rect) { return rect.x() + rect.width(); }
double maxY(const QRectF &rect) { return rect.y() + rect.height(); }

} // namespace

QRectF MagnifierModel::areaFor(const QRectF &bounds, const QPointF &location, const QSizeF &viewSize, double zoom)
{
    const QSizeF size = viewSize / zoom;
    const QPointF centre(centred(location.x(), maxX(bounds), size.width() / 2),
                         centred(location.y(), maxY(bounds), size.height() / 2));
    return {centre - QPointF(size.width() / 2, size.height() / 2), size};
}

int MagnifierModel::setZoomPosition(int position)
{
    m_zoomPosition = std::clamp(position, 0, maxZoomPosition);
    return m_zoomPosition;
}

MagnifierModel::Refresh MagnifierModel::refresh(const std::shared_ptr<RZPDFPage> &page, const QRectF &pageBounds,
                                                const QPointF &location, const QSizeF &viewSize)
{
    Refresh refresh;
    refresh.area = areaFor(pageBounds, location, viewSize, zoomLevel());
    // The cache answers by factor and rectangle alone, whatever page it shows.
    if (m_lastZoomLevel == zoomLevel() && m_cachedRect.contains(refresh.area)) {
        refresh.kind = Refresh::ShowCached;
        return refresh;
    }
    if (m_rendering)
        return refresh;
    ++m_seqNumber;
    m_lastPage = page;
    m_lastLocation = location;
    const QRectF &area = refresh.area;
    refresh.kind = Refresh::Render;
    refresh.renderRect = area.adjusted(-area.width() / 4, -area.height() / 4, area.width() / 4, area.height() / 4)
                             .intersected(pageBounds);
    refresh.seqNumber = m_seqNumber;
    refresh.zoom = zoomLevel();
    m_rendering = true;
    return refresh;
}

void MagnifierModel::completed(qint64 seqNumber, const QImage &image, const QRectF &renderRect, double zoom)
{
    if (seqNumber != m_seqNumber)
        return;
    m_rendering = false;
    m_lastZoomLevel = zoom;
    m_cachedImage = image;
    m_cachedRect = renderRect;
}

void MagnifierModel::dropped(qint64 seqNumber)
{
    if (seqNumber == m_seqNumber)
        m_rendering = false;
}

QRectF MagnifierModel::sourceRect(const QRectF &area) const
{
    if (m_cachedRect.isEmpty() || m_cachedImage.isNull())
        return {};
    // Page space is y up and the image y down, at the image's pixels per page unit.
    const double sx = m_cachedImage.width() / m_cachedRect.width();
    const double sy = m_cachedImage.height() / m_cachedRect.height();
    return {(area.left() - m_cachedRect.left()) * sx, (maxY(m_cachedRect) - maxY(area)) * sy,
            area.width() * sx, area.height() * sy};
}
