#pragma once

#include "render/PageImageCache.h"
#include "render/RZPDFImager.h"

#include <QImage>
#include <QPainter>
#include <QList>
#include <QRectF>
#include <QTransform>
#include <memory>
#include <optional>

class RZPDFImprint;
class RZPDFPage;

// How one page is drawn. Every drawing function below paints in page space as the page is
// displayed: (0, 0) at the lower-left corner of the page's `bounds`, y up, one unit per point.
// A view sets that up with pageToView.
struct PageDrawContext
{
    RZPDFImagerTarget target = RZPDFImagerTarget::Screen;
    // Device pixels per point (the view's zoom times its device pixel ratio): the size of the
    // bitmaps made for the drawing and of the page-number label.
    double scale = 1;
    // The part of the page to draw, in page space; none for all of it.
    std::optional<QRectF> rect;
    double alpha = 1;
    // Drawing for the page view (not a thumbnail list): page numbers name the page count, and
    // small pages are never drawn from their thumbnail.
    bool pageView = false;
    // Draws the page content instead of the document's shared rendering copy (a render thread's
    // own copy); not owned.
    RZPDFImager *imager = nullptr;
    // Object bitmaps still missing after kObjectBitmapBudgetMs are left to a render thread.
    bool deferObjectBitmaps = false;
};

// A high-resolution render of part of a page: the rectangle of the page it covers (page space)
// and its image.
struct ZoomedArea
{
    QRectF rect;
    QImage image;
};

// Free drawing functions of a page and its objects, the keys under which their images live in
// the one PageImageCache, and the limits that keep every image bounded. Thread: the main thread
// for screen drawing; thumbnails, object bitmaps and page images may be made on any thread (the
// objects' own documents are drawn through their shared rendering copies, which take turns).
// Nothing here throws.
namespace PageDrawing {

// A page side is drawn at least 1 and at most 14,400 points long (PDF's own limit), whatever
// the boxes say.
inline constexpr double minimumPageSide = 1;
inline constexpr double maximumPageSide = 14400;
// The most pixels an object bitmap or a page image may have (64 MB as 32-bit pixels).
inline constexpr qint64 maximumBitmapPixels = qint64(4096) * 4096;
// Below this drawn width, a page outside the page view is drawn from its thumbnail.
inline constexpr double thumbnailPathWidth = 150;

// The page's bounds, each side clamped between the minimum and maximum page side.
QRectF drawableBounds(const RZPDFPage &page);
// Page space of a page of `bounds` to a view's pixels with the page's top-left corner at the
// origin and y down, at `scale` pixels per point.
QTransform pageToView(const QRectF &bounds, double scale);
// The scale lowered, when needed, so that the pixels covering `size` points at it
// (PagePixelGrid) stay within maximumBitmapPixels.
double cappedScale(const QSizeF &size, double scale);

// --- Cache keys ---
QString pageIdentifier(const RZPDFPage &page);
// The page image of the page (one per page and generation, whatever its resolution).
PageImageKey pageImageKey(const RZPDFPage &page);
// The thumbnail of the page (one per page; staleness is the page's needsThumbnailRefresh).
PageImageKey thumbnailKey(const RZPDFPage &page);
// A zoomed render of `section` (page space) at `scale`.
PageImageKey zoomedKey(const RZPDFPage &page, const QRectF &section, double scale);

// --- Pieces ---
// The white page, or at alpha 0.75 when transparent, framed in dark grey.
void drawBlankPage(QPainter &painter, const QRectF &bounds, bool transparent);
// A hairline dark grey frame around the page.
void drawPageFrame(QPainter &painter, const QRectF &bounds);
// The side of the placeholder's checkerboard tile in points: 24 pixels at `scale`.
double placeholderTileSide(double scale);
// The checkerboard drawn while a page has no image yet, or in place of one that failed.
void drawPlaceholder(QPainter &painter, const QRectF &bounds, double scale, double alpha = 1);
// The page's number from 1 (with " / total" in the page view) in a small box in the lower right
// corner of the page, the same size on screen at any scale.
void drawPageNumber(QPainter &painter, const QRectF &bounds, double scale, qint64 index, qint64 total, bool pageView);
// Draws the image into a rectangle of page space, upright.
void drawImageInRect(QPainter &painter, const QRectF &rect, const QImage &image, const QRectF &source = {},
                     double alpha = 1);
// The one log line saying the page could not be drawn.
void logUndrawnPage(const RZPDFPage &page);
// The placeholder image of the page at `scale` pixels per point (capped), after one log line
// saying the page could not be drawn: what shows in place of a page that fails to render.
QImage failedPageImage(RZPDFPage &page, double scale);
// The page's content through the imager (no objects). A page that cannot be drawn shows the
// placeholder and writes one log line; false then.
bool drawPageOnly(QPainter &painter, RZPDFPage &page, const PageDrawContext &context);

// --- Page objects ---
// Page 0 of `pdf` under `placement` (from its default user space to the painter's): as vectors
// on vector devices, else as the renderer's image at the device's resolution.
void drawPDFPage(QPainter &painter, const std::shared_ptr<QBPDFDocument> &pdf, const QTransform &placement,
                 double alpha = 1, QPainter::CompositionMode composition = QPainter::CompositionMode_SourceOver);
// Draws what the object last published (its content, an annotation's appearance, a note
// indicator): as vectors on vector devices, else as images at the device's resolution. Off the
// screen, the steps it records for print.
void drawImprint(QPainter &painter, const RZPDFImprint &imprint, bool onScreen = true);
// Where an object's bitmap goes: its size in pixels (drawn bounds times the scale plus 2, capped
// at maximumBitmapPixels by lowering the scale) and the page rectangle it covers (its origin at
// the whole points below the drawn bounds' origin).
struct ObjectBitmapPlacement
{
    QSize pixels;
    QRectF rect;
};
ObjectBitmapPlacement objectBitmapPlacement(const QRectF &drawnBounds, double scale);
// One per page generation, size and drawing the object published.
PageImageKey objectBitmapKey(const RZPDFPage &page, const RZPDFImprint &imprint, const QSize &pixels);
// The object's bitmap at `scale`, from the cache when it holds one of that size, else rendered
// and kept there.
QImage objectBitmap(RZPDFPage &page, const RZPDFImprint &imprint, double scale, PageImageCache &cache);
// The objects as they are drawn: list order, pop-up notes last, and a pop-up only when its
// parent annotation has text and is not a caret (whose pop-up would only repeat its mark).
QList<std::shared_ptr<RZPDFImprint>> imprintsInDrawingOrder(const QList<std::shared_ptr<RZPDFImprint>> &imprints);
// The page's objects in drawing order: on screen from their bitmaps (skipping those outside the
// context's rect and those hidden on screen; without a cache drawn directly), elsewhere those
// that print, as vectors. Content-image proxies are part of the content. With
// deferObjectBitmaps, missing bitmaps are made here for kObjectBitmapBudgetMs at most; those
// left, of objects that may be drawn off the main thread, are not drawn, and the answer is true:
// drawObjectBitmaps makes them on a render thread.
bool drawImprints(QPainter &painter, RZPDFPage &page, const PageDrawContext &context, PageImageCache *cache);
constexpr qint64 kObjectBitmapBudgetMs = 25;
// Puts into the cache the bitmaps at `scale` of the page's objects shown on screen that may be
// drawn off the main thread and have none. Any thread.
void drawObjectBitmaps(RZPDFPage &page, double scale, PageImageCache &cache);

// --- Thumbnails ---
// Whether every object of the page may be drawn off the main thread (a page without any may).
bool canDrawThumbnailInBackground(RZPDFPage &page);
// The page with its objects `width` pixels wide on white (pdftoppm's size for that width).
QImage renderThumbnail(RZPDFPage &page, double width, RZPDFImager *imager = nullptr);
// Draws the page's thumbnail into `rect` when the cache holds one; false when it does not.
bool drawThumbnailIfExists(QPainter &painter, RZPDFPage &page, const QRectF &rect, PageImageCache &cache);

// --- Zoomed sections ---
// The tiles (page space) that cover the visible part of the page at `scale`: those of its
// PagePixelGrid, top row first.
QList<QRectF> visibleTiles(const QRectF &visible, const QRectF &bounds, double scale);
// Draws the zoomed areas (each limited to `rect` when one is given) and takes what they cover
// out of the painter's clip. True when the page image must still be drawn beneath: no area lies
// wholly inside `rect` (with no rect: always).
bool drawZoomed(QPainter &painter, const QList<ZoomedArea> &areas, const std::optional<QRectF> &rect, double alpha);

// --- The page ---
// What drawing the page on screen found missing.
struct PageDrawResult
{
    // No page image, or a stale one: the caller asks the background renderer for one.
    bool needsPageImage = false;
    // Objects left undrawn for their bitmaps: the caller has drawObjectBitmaps make them.
    bool needsObjectBitmaps = false;
};
// The whole page as the context asks. Screen: the blank page, the zoomed areas, the page image
// from the cache (a stale one too) or else the thumbnail or the placeholder, the objects from
// their bitmaps and the frame; a page drawn narrower than thumbnailPathWidth outside the page
// view is drawn from its thumbnail, made now when missing. Print and PDF: the content and the
// objects as vectors.
PageDrawResult drawPage(QPainter &painter, RZPDFPage &page, const PageDrawContext &context, PageImageCache &cache,
                        const QList<ZoomedArea> &zoomedAreas = {});

} // namespace PageDrawing
