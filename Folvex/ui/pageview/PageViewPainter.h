#pragma once

#include <functional>

#include <QList>
#include <QRectF>
#include <QTransform>
#include <memory>

class PageImageCache;
class QPainter;
class RZPDFPage;
class ZoomedTileCache;

// A page where the layout put it: its index, the page and its frame in view space (y up, one
// unit a point).
struct PageViewFrame
{
    qint64 index = 0;
    std::shared_ptr<RZPDFPage> page;
    QRectF rect;
};

// Paints pages of a page view onto any painter: each page from the images the caches hold (the
// page image, stale or not, under the sharp tiles of a zoomed view; the placeholder while there
// is none, so a page that cannot be drawn stays blank), its objects, its border and its number.
// It never renders: the tiles it misses are noted in the tile cache, and the caller asks for
// the page images. Main thread.
class PageViewPainter
{
public:
    struct Options
    {
        qint64 pageCount = 0;
        bool showPageNumbers = true;
        // The page framed as the active one (the view has the focus); -1 for none.
        qint64 activePage = -1;
        // Whether a page leaves object bitmaps it cannot make at once to a render thread.
        std::function<bool(const RZPDFPage &)> defersObjectBitmaps;
    };
    // A page painted, the device pixels per point it was painted at, and whether objects were
    // left undrawn for bitmaps still to be made (PageDrawing::drawImprints).
    struct Painted
    {
        PageViewFrame frame;
        double scale = 1;
        bool needsObjectBitmaps = false;
    };

    // Tiles are looked up only with a tile cache.
    PageViewPainter(PageImageCache &cache, ZoomedTileCache *tiles);

    // Paints the frames that meet `dirty` (view space) through `viewToDevice`, which maps view
    // space to the painter's coordinates; the painter's own transform is replaced.
    QList<Painted> paint(QPainter &painter, const QTransform &viewToDevice, const QRectF &dirty,
                         const QList<PageViewFrame> &frames, const Options &options) const;

    // Maps the page's drawable bounds (PageDrawing) onto its frame through `viewToDevice`, its
    // top-left corner on a whole device pixel so that images drawn 1:1 stay sharp.
    static QTransform pageToDevice(const RZPDFPage &page, const QRectF &frame, const QTransform &viewToDevice,
                                   double devicePixelRatio);
    // The device pixels per point the page is painted at.
    static double deviceScale(const RZPDFPage &page, const QRectF &frame, const QTransform &viewToDevice,
                              double devicePixelRatio);

private:
    // Whether objects were left undrawn.
    bool paintPage(QPainter &painter, const PageViewFrame &frame, const QTransform &toDevice, const QRectF &visible,
                   double scale, const Options &options) const;
    static void paintBorder(QPainter &painter, const QRectF &deviceRect, bool active);

    PageImageCache &m_cache;
    ZoomedTileCache *m_tiles;
};
