/*
 * Converts between page space, in points with y up, and whole device pixels counted from the
 * page's top-left corner. The constructor fixes the page's pixel size and scale, which the
 * conversions then share: pageRect turns pixels into points, pixelsMeeting turns points back into
 * pixels and rounds outward, and tiles cuts an area of pixels into blocks that end at the page's
 * edge.
 */
#include "render/PagePixelGrid.h"

#include <algorithm>
#include <cmath>

namespace {

// Positions within this many pixels of a pixel edge are on it: the points that named them came
// from whole pixels, give or take the rounding of the division.
constexpr double edgeTolerance = 1e-6;

int pixelBefore(double position)
{
    return int(std::floor(position + edgeTolerance));
}

int pixelAfter(double position)
{
    return int(std::ceil(position - edgeTolerance));
}

} // namespace

// A scale that is not positive becomes 1, so the divisions in pageRect have a usable divisor.
PagePixelGrid::PagePixelGrid(const QRectF &bounds, double scale)
    : m_bounds(bounds)
    , m_scale(scale > 0 ? scale : 1)
    , m_pixels(coveringPixels(bounds.width(), m_scale), coveringPixels(bounds.height(), m_scale))
{
}

int PagePixelGrid::coveringPixels(double points, double scale)
{
    // Shrinking first keeps rounding noise from adding a pixel: 100.0000000001 falls just below
    // 100 and gives 100, while 100.2 still gives 101.
    const double pixels = points * scale * (1 - 1e-9);
    // The cap comes before the cast because converting a double too large for int is undefined;
    // NaN and infinity give 1.
    return std::isfinite(pixels) ? std::max(1, int(std::min(std::ceil(pixels), double(1 << 30)))) : 1;
}

QRectF PagePixelGrid::pageRect(const QRect &pixels) const
{
    // For bounds from y 0 to 100 at scale 2, the top 50 rows give y = 100 - 25 = 75 and height 25.
    return {m_bounds.x() + pixels.x() / m_scale, m_bounds.bottom() - (pixels.y() + pixels.height()) / m_scale,
            pixels.width() / m_scale, pixels.height() / m_scale};
}

QRect PagePixelGrid::pixelsMeeting(const QRectF &rect) const
{
    const int left = pixelBefore((rect.left() - m_bounds.x()) * m_scale);
    const int right = pixelAfter((rect.right() - m_bounds.x()) * m_scale);
    const int top = pixelBefore((m_bounds.bottom() - rect.bottom()) * m_scale);
    const int bottom = pixelAfter((m_bounds.bottom() - rect.top()) * m_scale);
    // QRect's second corner is inclusive, while right and bottom are one past the last pixel.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)).intersected(QRect(QPoint(), m_pixels));
}

QList<QRect> PagePixelGrid::tiles(const QRect &pixels) const
{
    QList<QRect> tiles;
    const QRect area = pixels.intersected(QRect(QPoint(), m_pixels));
    if (area.isEmpty())
        return tiles;
    // The area's inclusive edges pick the tiles: columns 500 to 600 touch tiles 0 and 1.
    for (int row = area.top() / tilePixels; row <= area.bottom() / tilePixels; ++row) {
        for (int column = area.left() / tilePixels; column <= area.right() / tilePixels; ++column)
            tiles.append(QRect(column * tilePixels, row * tilePixels, tilePixels, tilePixels).intersected(QRect(QPoint(), m_pixels)));
    }
    return tiles;
}
