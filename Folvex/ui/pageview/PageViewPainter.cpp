/*
 * Paints the page frames that meet a dirty area and reports what it painted, so that the caller
 * can request images. For each frame, paint() derives a page-to-device transform and a scale,
 * widens the dirty part to whole page pixels and hands over to paintPage(), which draws contents,
 * number and border. The page transform and the border are kept in separate save and restore
 * pairs, because the border is drawn in device coordinates.
 */
#include "ui/pageview/PageViewPainter.h"

#include "model/page/RZPDFPage.h"
#include "render/PageDrawing.h"
#include "render/PagePixelGrid.h"
#include "render/ZoomedTileCache.h"

#include <QPainter>
#include <QPaintDevice>
#include <cmath>

namespace {

const QColor borderColour(Qt::lightGray);
const QColor activeBorderColour = QColor::fromRgbF(0.482f, 0.757f, 0.94f, 1.0f);

// The page's drawable bounds onto its frame: a damaged page laid out at another size than it
// is drawn at fills its frame.
QTransform pageToView(const RZPDFPage &page, const QRectF &frame)
{
    const QRectF bounds = PageDrawing::drawableBounds(page);
    // Scales each axis separately, so bounds 612 wide in a frame 306 wide are halved whatever the
    // height does.
    return QTransform::fromScale(frame.width() / bounds.width(), frame.height() / bounds.height())
        * QTransform::fromTranslate(frame.x(), frame.y());
}

} // namespace

PageViewPainter::PageViewPainter(PageImageCache &cache, ZoomedTileCache *tiles) : m_cache(cache), m_tiles(tiles)
{
}

QTransform PageViewPainter::pageToDevice(const RZPDFPage &page, const QRectF &frame, const QTransform &viewToDevice,
                                         double devicePixelRatio)
{
    const QTransform toDevice = pageToView(page, frame) * viewToDevice;
    // Page space runs upwards, so the top-left corner is at the full height. At ratio 2 a corner
    // at 10.3 becomes 20.6 device pixels, rounds to 21, and the page shifts by 0.4 / 2 = 0.2 to
    // 10.5.
    const QPointF corner = toDevice.map(QPointF(0, PageDrawing::drawableBounds(page).height())) * devicePixelRatio;
    const QPointF snapped(std::round(corner.x()), std::round(corner.y()));
    return toDevice * QTransform::fromTranslate((snapped.x() - corner.x()) / devicePixelRatio,
                                                (snapped.y() - corner.y()) / devicePixelRatio);
}

double PageViewPainter::deviceScale(const RZPDFPage &page, const QRectF &frame, const QTransform &viewToDevice,
                                   double devicePixelRatio)
{
    const QTransform toDevice = pageToView(page, frame) * viewToDevice;
    // The length of the mapped x unit vector, which stays right when the transform flips or
    // rotates. The snapping in pageToDevice only translates, so it does not matter here.
    return std::hypot(toDevice.m11(), toDevice.m12()) * devicePixelRatio;
}

QList<PageViewPainter::Painted> PageViewPainter::paint(QPainter &painter, const QTransform &viewToDevice,
                                                       const QRectF &dirty, const QList<PageViewFrame> &frames,
                                                       const Options &options) const
{
    QList<Painted> painted;
    const double ratio = painter.device() ? painter.device()->devicePixelRatio() : 1;
    for (const PageViewFrame &frame : frames) {
        const QRectF shown = frame.rect.intersected(dirty);
        // Frames without a page are dropped here, so each Painted entry holds a page its reader
        // may dereference.
        if (shown.isEmpty() || !frame.page)
            continue;
        const QTransform toDevice = pageToDevice(*frame.page, frame.rect, viewToDevice, ratio);
        const double scale = deviceScale(*frame.page, frame.rect, viewToDevice, ratio);
        // Whole pixels of the page: the parts of a page painted one after another then meet
        // on pixel edges, where the images drawn in them meet too.
        const QRectF bounds = PageDrawing::drawableBounds(*frame.page);
        const PagePixelGrid grid(bounds, scale);
        // `shown` is in view space, so it goes back through pageToView alone, without the
        // view-to-device part.
        const QRectF visible = grid.pageRect(grid.pixelsMeeting(pageToView(*frame.page, frame.rect).inverted().mapRect(shown)));
        const bool objectsLeft = paintPage(painter, frame, toDevice, visible, scale, options);
        painted.append({frame, scale, objectsLeft});
    }
    return painted;
}

bool PageViewPainter::paintPage(QPainter &painter, const PageViewFrame &frame, const QTransform &toDevice,
                                const QRectF &visible, double scale, const Options &options) const
{
    RZPDFPage &page = *frame.page;
    const QRectF bounds = PageDrawing::drawableBounds(page);
    painter.save();
    painter.setTransform(toDevice);
    // Set after the transform, so the clip is in page coordinates.
    painter.setClipRect(bounds);
    PageDrawContext context;
    context.scale = scale;
    context.rect = visible;
    context.pageView = true;
    // Without a callback nothing is deferred.
    context.deferObjectBitmaps = options.defersObjectBitmaps && options.defersObjectBitmaps(page);
    QList<ZoomedArea> tiles;
    // The list stays empty without a tile cache, or at scales where the page image is enough.
    if (m_tiles && ZoomedTileCache::needsTiles(bounds.size(), scale))
        tiles = m_tiles->tiles(frame.page, visible, scale);
    const PageDrawing::PageDrawResult drawn = PageDrawing::drawPage(painter, page, context, m_cache, tiles);
    // This scale leaves out the device pixel ratio that `scale` includes.
    if (options.showPageNumbers)
        PageDrawing::drawPageNumber(painter, bounds, std::hypot(toDevice.m11(), toDevice.m12()), frame.index,
                                    options.pageCount, true);
    // Restoring drops the page's clip and transform, so the border's width does not grow with the
    // zoom.
    painter.restore();
    painter.save();
    painter.resetTransform();
    paintBorder(painter, toDevice.mapRect(bounds), frame.index == options.activePage);
    painter.restore();
    return drawn.needsObjectBitmaps;
}

void PageViewPainter::paintBorder(QPainter &painter, const QRectF &deviceRect, bool active)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    if (active) {
        // Two pixels wide, one pixel inside the page's edge.
        painter.setPen(QPen(activeBorderColour, 2));
        // A pen 2 wide centred 2 inside the edge covers the strip from 1 to 3.
        painter.drawRect(deviceRect.adjusted(2, 2, -2, -2));
    } else {
        QPen pen(borderColour, 1);
        pen.setCosmetic(true);
        painter.setPen(pen);
        // Half a pixel inwards keeps the one-pixel line within the page's edge.
        painter.drawRect(deviceRect.adjusted(0.5, 0.5, -0.5, -0.5));
    }
}
