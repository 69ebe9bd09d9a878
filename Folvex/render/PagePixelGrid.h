#pragma once

#include <QList>
#include <QRect>
#include <QRectF>
#include <QSize>

// The device pixels a page is drawn on at a scale, counted from the page's top-left corner
// (y down), which views put on a pixel corner: as many whole pixels as cover each side (the
// size of the page image, and of pdftoppm's at that scale), and the square tiles of zoomed
// renders laid on them from that corner. Whatever lies on the grid meets the screen's pixels
// edge to edge: images drawn on it are drawn one to one, with no row or column lost or doubled
// between neighbours. Page space is PageDrawing's (y up, one unit a point).
class PagePixelGrid
{
public:
    // Zoomed renders are square tiles of this many pixels on a side.
    static constexpr int tilePixels = 512;

    // `bounds` is the page's drawable bounds; `scale` its pixels per point.
    PagePixelGrid(const QRectF &bounds, double scale);

    // Whole pixels covering `points` at `scale`: a part of a pixel counts, a rounding error does
    // not; at least one.
    static int coveringPixels(double points, double scale);

    // The page's pixels.
    QSize pixels() const { return m_pixels; }
    // The part of page space a rectangle of pixels covers (beyond the page where the last
    // pixels stick out of it).
    QRectF pageRect(const QRect &pixels) const;
    // The page's pixels that `rect` (page space) meets at least in part.
    QRect pixelsMeeting(const QRectF &rect) const;
    // The tiles meeting `pixels`, each cut at the page's pixels, top row first and each row left
    // to right: together they cover every pixel of the page they meet, each once.
    QList<QRect> tiles(const QRect &pixels) const;

private:
    QRectF m_bounds;
    double m_scale;
    QSize m_pixels;
};
