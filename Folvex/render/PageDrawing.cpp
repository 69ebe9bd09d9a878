/*
 * Paints PDF pages and the objects on them through a QPainter in page space (y up), for the
 * screen, for other targets and into images. drawPage is the main path: off screen it draws
 * content and objects directly, while on screen it builds the page from a PageImageCache. Narrow
 * pages show one thumbnail with the objects in it; wider ones show zoomed areas, then the page
 * image, then object bitmaps. Whatever the cache lacks is reported in PageDrawResult and covered
 * meanwhile by a thumbnail or a placeholder. The key functions must give equal keys when storing
 * and when finding, so both sides need the same page, generation and scale.
 */
#include "render/PageDrawing.h"

#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "platform/QBLogging.h"
#include "render/PagePixelGrid.h"

#include <QBPDFKit/annotations/QBPDFAnnotationPopup.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFImprint.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QElapsedTimer>
#include <QFont>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <optional>

namespace PageDrawing {

namespace {

const QColor frameColour = QColor::fromRgbF(0.333f, 0.333f, 0.333f);
// The placeholder's tile is this many pixels on a side, whatever the scale.
constexpr double placeholderTilePixels = 24;

double clampedSide(double side)
{
    // NaN would pass through std::clamp unchanged, so it is caught first. An infinite side also
    // becomes the minimum, not the maximum.
    return std::isfinite(side) ? std::clamp(side, minimumPageSide, maximumPageSide) : minimumPageSide;
}

bool isContentImageProxy(const RZPDFImprint &imprint)
{
    // drawImprints and drawObjectBitmaps both pass over these objects, so they neither get painted
    // here nor take a bitmap in the cache.
    return imprint.kind() == ImprintKind::contentImage;
}

// On screen the object is drawn from a cached bitmap of its own (not while it is dragged).
bool drawnFromBitmap(const RZPDFImprint &imprint)
{
    return imprint.dragType() == 0 && imprint.capabilities().canBeCachedForScreen;
}

// A popup is drawn only when it belongs to an annotation with text in it. One with no parent, with
// an empty parent or on a caret annotation stays out of the drawing order.
bool popupShows(const RZPDFImprint &popup)
{
    const auto engine = std::dynamic_pointer_cast<QBPDFAnnotationPopup>(popup.pdfImprint());
    const auto parent = engine ? engine->parent() : nullptr;
    return parent && !parent->contents().isEmpty() && parent->annotationType() != QBPDFAnnotationTypeCaret;
}

const QImage &placeholderTile()
{
    // Built on the first call and shared by all later ones. Two opposite quarters are slightly
    // grey, so the tile repeats as a faint chequerboard.
    static const QImage tile = [] {
        const int side = int(placeholderTilePixels);
        const int half = side / 2;
        QImage image(side, side, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        const QColor grey = QColor::fromRgbF(253.0f / 255, 253.0f / 255, 253.0f / 255);
        painter.fillRect(0, 0, half, half, grey);
        painter.fillRect(half, half, half, half, grey);
        return image;
    }();
    return tile;
}

// Removes the rectangle from the painter's clip (the whole device when it has none).
void clipOut(QPainter &painter, const QRectF &rect)
{
    // Taking out an empty rectangle would change nothing, so the clip is left as it is.
    if (rect.isEmpty())
        return;
    QPainterPath clip;
    if (painter.hasClipping()) {
        clip = painter.clipPath();
    } else {
        // With no clip there is no path to subtract from, so the device's rectangle is mapped back
        // through the inverse transform into the painter's current coordinates, the ones `rect` is
        // given in.
        const QPaintDevice *device = painter.device();
        clip.addRect(painter.combinedTransform().inverted().mapRect(QRectF(0, 0, device->width(), device->height())));
    }
    QPainterPath drawn;
    drawn.addRect(rect);
    // This replaces the clip and lasts until the caller's restore(), so callers need a save()
    // around it.
    painter.setClipPath(clip.subtracted(drawn));
}

// Paints the image of the whole page (upright, top-left first). One of the page's size on the
// pixel grid of the context's scale goes there one to one; any other (a stale one, or one made
// at a lower scale under zoomed areas) is stretched smoothly over the page's bounds. The whole
// image is drawn every time, the clip keeping to the part being painted, so that the parts of
// the page painted one after another show the image's pixels in the same places.
void drawPageImage(QPainter &painter, const QRectF &bounds, const QImage &image, const PageDrawContext &context)
{
    const PagePixelGrid grid(bounds, context.scale);
    painter.save();
    if (image.size() == grid.pixels()) {
        drawImageInRect(painter, grid.pageRect(image.rect()), image, {}, context.alpha);
    } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        drawImageInRect(painter, bounds, image, {}, context.alpha);
    }
    painter.restore();
}

// The outline of a stroke at most one device pixel wide, or none for a wider one. The raster
// engine would draw such a stroke one pixel wide at any slope; PDF readers cover its width, and
// never less than half a pixel, so that it stays visible at small scales.
std::optional<QPainterPath> thinStrokeOutline(const QPainter &painter, const QPen &pen, const QPainterPath &path)
{
    // The square root of the determinant is the mean scale of the transform, which also holds when
    // it turns or mirrors. The condition below is written with a negation so that a NaN width
    // counts as not thin.
    const double scale = std::sqrt(std::abs(painter.deviceTransform().determinant()));
    if (pen.style() == Qt::NoPen || pen.isCosmetic() || !(pen.widthF() * scale <= 1))
        return std::nullopt;
    // A pen 0.2 wide at scale 2 covers 0.4 pixels, so it is widened to 0.25, which is half a
    // pixel. One 0.4 wide covers 0.8 pixels and keeps its width.
    const double width = std::max(pen.widthF(), 0.5 / scale);
    QPainterPathStroker stroker(pen);
    stroker.setWidth(width);
    if (pen.style() != Qt::SolidLine) {
        // Dashes count in widths: they keep their lengths on the page.
        QList<qreal> dashes = pen.dashPattern();
        // With a pen of 0.2 widened to 0.25, a dash of 3 widths becomes 2.4: 2.4 × 0.25 is the
        // same 0.6 on the page as 3 × 0.2.
        for (qreal &length : dashes)
            length *= pen.widthF() / width;
        stroker.setDashPattern(dashes);
        stroker.setDashOffset(pen.dashOffset() * pen.widthF() / width);
    }
    return stroker.createStroke(path);
}

// Draws the page through the painter's transform straight into the device's pixels, as the
// page beneath is drawn: an upright image moved by a fraction of a pixel, turned or scaled
// would blur its text and thin lines. False when the renderer gives no image.
bool drawPlacedPDFPage(QPainter &painter, RZPDFImager &imager, QBPDFPage &page)
{
    const double ratio = painter.device()->devicePixelRatioF();
    // The painter's transform ends in device-independent units; the extra scaling takes it to real
    // pixels, so that the image is made at full resolution on high density screens.
    const QTransform toDevice = painter.combinedTransform() * QTransform::fromScale(ratio, ratio);
    const QRectF device(0, 0, painter.device()->width() * ratio, painter.device()->height() * ratio);
    // Only the part of the page that falls on the device is rendered, rounded outwards to whole
    // pixels. If nothing does, the answer is true, because there is nothing left for the caller to
    // draw another way.
    const QRect pixels = toDevice.mapRect(page.visibleArea()).intersected(device).toAlignedRect();
    if (pixels.isEmpty())
        return true;
    // The translation comes last and moves the corner of `pixels` to the image's origin, so the
    // image holds just that rectangle.
    const QImage image = imager.placedImageWithoutPaper(
        page, toDevice * QTransform::fromTranslate(-pixels.x(), -pixels.y()), pixels.size());
    if (image.isNull())
        return false;
    // The image is already placed, turned and scaled, so the painter goes back to plain device
    // pixels and copies it one to one. The transform is left changed; drawPDFPage restores it.
    painter.resetTransform();
    painter.scale(1 / ratio, 1 / ratio);
    painter.drawImage(pixels.topLeft(), image);
    return true;
}

} // namespace

void logUndrawnPage(const RZPDFPage &page)
{
    // The number logged counts from 1; 0 means that the page has no PDF page behind it.
    const auto pdfPage = page.pdfPage();
    QBLogging::write(QStringLiteral("Page %1 could not be drawn").arg(pdfPage ? pdfPage->pageIndex() + 1 : 0));
}

// On a raster device the renderer's image at the device's resolution: its own drawing is the
// more faithful.
void drawPDFPage(QPainter &painter, const std::shared_ptr<QBPDFDocument> &pdf, const QTransform &placement, double alpha,
                 QPainter::CompositionMode composition)
{
    // The document holds the drawing on its first page; the others are not looked at.
    const auto enginePage = pdf->pageAtIndex(0);
    const auto imager = RZPDFImager::imagerForDocument(pdf);
    if (!enginePage || !imager)
        return;
    painter.save();
    painter.setOpacity(painter.opacity() * alpha);
    painter.setCompositionMode(composition);
    // Combined with the transform already set, not replacing it: the placement takes the drawing
    // into page space, and the painter's own transform goes on from there.
    painter.setWorldTransform(placement, true);
    // Other paint engines get the drawing commands themselves instead of an image.
    if (painter.paintEngine()->type() != QPaintEngine::Raster) {
        imager->setTarget(RZPDFImagerTarget::Pdf);
        imager->drawPage(*enginePage, painter, 0, false);
        painter.restore();
        return;
    }
    if (drawPlacedPDFPage(painter, *imager, *enginePage)) {
        painter.restore();
        return;
    }
    // Reached only when the placed image could not be made: an upright image is rendered instead
    // and stretched through the transform.
    const QRectF visible = enginePage->visibleArea();
    const QTransform toDevice = painter.combinedTransform();
    // The lengths of the transformed unit vectors give the scale along each axis whatever the
    // turn: turned by 90° at scale 2, m11 is 0 and m12 is 2, which gives 2. The larger one is
    // taken so that neither direction lacks pixels.
    const double pixels = std::max(std::hypot(toDevice.m11(), toDevice.m12()), std::hypot(toDevice.m21(), toDevice.m22()))
                          * painter.device()->devicePixelRatioF();
    const double scale = cappedScale(visible.size(), pixels);
    // Drawn on no paper: the object covers only what it draws, with its own transparency.
    const QImage image = scale > 0 ? imager->uprightImageWithoutPaper(*enginePage, scale) : QImage();
    if (!image.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The left factor applies first: image pixels shrink to page units, then the upright page
        // is turned into user space.
        painter.setWorldTransform(QTransform::fromScale(1 / scale, 1 / scale)
                                      * RZPDFImager::rendererToUserSpace(visible, int(enginePage->rotationAngle())),
                                  true);
        painter.drawImage(QPointF(0, 0), image);
    }
    painter.restore();
}

// The origin is always 0,0 whatever the page's own bounds say, and both sides are finite and
// within the limits. Code here that divides by the width relies on that.
QRectF drawableBounds(const RZPDFPage &page)
{
    const QRectF bounds = page.bounds();
    return QRectF(0, 0, clampedSide(bounds.width()), clampedSide(bounds.height()));
}

QTransform pageToView(const QRectF &bounds, double scale)
{
    // The top left corner of the bounds goes to 0,0 and y is flipped. For bounds of 600 × 800 at
    // scale 2, the point (0, 800) goes to (0, 0) and (0, 0) to (0, 1600).
    return QTransform(scale, 0, 0, -scale, -bounds.x() * scale, (bounds.y() + bounds.height()) * scale);
}

double cappedScale(const QSizeF &size, double scale)
{
    const double width = size.width();
    const double height = size.height();
    // One factor is made a double, so the product cannot overflow an integer. A size that fits, or
    // one without area, keeps its scale.
    const double pixels = double(PagePixelGrid::coveringPixels(width, scale)) * PagePixelGrid::coveringPixels(height, scale);
    if (!(pixels > double(maximumBitmapPixels)) || !(width * height > 0))
        return scale;
    // The covering pixels are at most one more than the exact ones on each side:
    // (width × s + 1) × (height × s + 1) = maximumBitmapPixels, solved for s.
    const double sides = width + height;
    // The positive root of the quadratic. If the limit were 10201 pixels, a 100 × 100 page would
    // get (√(40000 + 40000 × 10200) − 200) / 20000 = 1, and 101 × 101 is exactly 10201.
    return (std::sqrt(sides * sides + 4 * width * height * double(maximumBitmapPixels - 1)) - sides) / (2 * width * height);
}

// --- Cache keys ---

QString pageIdentifier(const RZPDFPage &page)
{
    const auto pdfPage = page.pdfPage();
    return pdfPage ? pdfPage->uuid() : QString();
}

PageImageKey pageImageKey(const RZPDFPage &page)
{
    // The generation is part of the key, so an image stored under an earlier one is no longer
    // found.
    return {pageIdentifier(page), page.pageCacheGeneration(), {}, {}, PageImageKind::page, 0};
}

PageImageKey thumbnailKey(const RZPDFPage &page)
{
    // No generation here: an old thumbnail is still found after the page changes and can stand in
    // for a missing page image. needsThumbnailRefresh() tells drawPage when to make a new one.
    return {pageIdentifier(page), 0, {}, {}, PageImageKind::thumbnail, 0};
}

PageImageKey zoomedKey(const RZPDFPage &page, const QRectF &section, double scale)
{
    const QRect pixels(QPointF(section.topLeft() * scale).toPoint(), QSizeF(section.size() * scale).toSize());
    // The whole page's size tells sections of equal pixels at different scales apart.
    const QSize whole = QSizeF(drawableBounds(page).size() * scale).toSize();
    // On a 100 × 100 page, the section at 50,50 of side 50 at scale 2 and the one at 25,25 of side
    // 25 at scale 4 both give pixels 100,100 of side 100; the whole sizes 200 and 400 differ. The
    // final 1 keeps sections apart from the page image, which has 0.
    return {pageIdentifier(page), page.zoomedGeneration(), whole, pixels, PageImageKind::page, 1};
}

PageImageKey objectBitmapKey(const RZPDFPage &page, const RZPDFImprint &imprint, const QSize &pixels)
{
    const auto snapshot = imprint.snapshot();
    // The size in pixels can be the same for several objects on a page, so the snapshot's serial
    // goes into the key too, or 0 without a snapshot.
    return {pageIdentifier(page), page.imprintsGeneration(), pixels, {}, PageImageKind::object,
            quintptr(snapshot ? snapshot->serial : 0)};
}

// --- Pieces ---

void drawBlankPage(QPainter &painter, const QRectF &bounds, bool transparent)
{
    painter.save();
    painter.fillRect(bounds, transparent ? QColor::fromRgbF(1, 1, 1, 0.75f) : QColor(Qt::white));
    painter.setPen(QPen(frameColour, transparent ? 1.0 : 0.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(bounds);
    painter.restore();
}

void drawPageFrame(QPainter &painter, const QRectF &bounds)
{
    painter.save();
    painter.setPen(QPen(frameColour, 0.01));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(bounds);
    painter.restore();
}

double placeholderTileSide(double scale)
{
    // The tile's side in page units: 12 at scale 2, which is 24 pixels again once drawn.
    return placeholderTilePixels / scale;
}

void drawPlaceholder(QPainter &painter, const QRectF &bounds, double scale, double alpha)
{
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setOpacity(painter.opacity() * alpha);
    QBrush brush(placeholderTile());
    // The brush shrinks by the scale that the painter's transform enlarges by, so `scale` must be
    // the one the painter draws at for the tile to keep its size.
    brush.setTransform(QTransform::fromScale(1 / scale, 1 / scale));
    painter.fillRect(bounds, brush);
    painter.restore();
}

void drawPageNumber(QPainter &painter, const QRectF &bounds, double scale, qint64 index, qint64 total, bool pageView)
{
    // The index counts from 0: index 4 of 12 reads "5 / 12" in page view and "5" elsewhere.
    QString label = QString::number(index + 1);
    if (pageView)
        label += QStringLiteral(" / %1").arg(total);
    const double boxWidth = pageView ? 60 : 30;
    const QRectF box(0, 0, boxWidth, 14);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The origin moves to the page's bottom right corner and the scale is undone, so that the box
    // measures the same in pixels at any zoom; it then shifts left by its own width to end at the
    // page's edge.
    painter.translate(bounds.x() + bounds.width(), bounds.y());
    painter.scale(1 / scale, 1 / scale);
    painter.translate(-boxWidth, 0);
    painter.fillRect(box, pageView ? QColor::fromRgbF(0.482f, 0.757f, 0.94f, 0.5f) : QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.5f));
    // Text reads upright: the box is turned back to y down.
    painter.translate(0, box.height());
    painter.scale(1, -1);
    QFont font(QStringLiteral("Gill Sans"), 10, QFont::Bold);
    font.setPixelSize(10);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, label);
    painter.restore();
}

void drawImageInRect(QPainter &painter, const QRectF &rect, const QImage &image, const QRectF &source, double alpha)
{
    // Nothing is drawn for a missing image or an empty rectangle. A null `source` means the whole
    // image.
    if (image.isNull() || rect.isEmpty())
        return;
    painter.save();
    painter.setOpacity(painter.opacity() * alpha);
    // The painter is y up and images are y down, so the origin goes to the rectangle's upper edge
    // and y is flipped; otherwise the image would appear upside down.
    painter.translate(rect.x(), rect.y() + rect.height());
    painter.scale(1, -1);
    painter.drawImage(QRectF(0, 0, rect.width(), rect.height()), image,
                      source.isNull() ? QRectF(image.rect()) : source);
    painter.restore();
}

QImage failedPageImage(RZPDFPage &page, double scale)
{
    logUndrawnPage(page);
    const QRectF bounds = drawableBounds(page);
    // From here on the capped scale is used for the size, the transform and the placeholder alike,
    // so that they agree.
    scale = cappedScale(bounds.size(), scale);
    QImage image(PagePixelGrid(bounds, scale).pixels(), QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setWorldTransform(pageToView(bounds, scale));
    drawPlaceholder(painter, bounds, scale);
    return image;
}

bool drawPageOnly(QPainter &painter, RZPDFPage &page, const PageDrawContext &context)
{
    const QRectF bounds = drawableBounds(page);
    const auto pdfPage = page.pdfPage();
    // Declared out here so that an imager made for this call lives until the drawing is done. One
    // given in the context stays the caller's.
    std::unique_ptr<RZPDFImager> own;
    RZPDFImager *imager = context.imager;
    if (!imager && pdfPage) {
        own = RZPDFImager::imagerForDocument(pdfPage->document());
        imager = own.get();
    }
    bool drawn = false;
    if (imager && pdfPage) {
        // Set before every drawing, since a shared imager may still hold the settings of another
        // page or target.
        imager->setTarget(context.target);
        imager->setHasTransparencyGroup(pdfPage->hasTransparencyGroup());
        painter.save();
        // Inside the save and restore, because drawPlaceholder applies the alpha itself: at 0.5, a
        // failed page would otherwise come out at 0.25.
        painter.setOpacity(painter.opacity() * context.alpha);
        if (context.rect)
            painter.setClipRect(*context.rect, Qt::IntersectClip);
        // The imager draws the upright page from its top-left corner, y down.
        painter.translate(0, bounds.height());
        painter.scale(1, -1);
        drawn = imager->drawUpright(*pdfPage, painter, 1.0);
        painter.restore();
    }
    if (!drawn) {
        logUndrawnPage(page);
        drawPlaceholder(painter, bounds, context.scale, context.alpha);
    }
    return drawn;
}

// --- Page objects ---

void drawImprint(QPainter &painter, const RZPDFImprint &imprint, bool onScreen)
{
    const auto snapshot = imprint.snapshot();
    if (!snapshot)
        return;
    // The steps paint over one another in list order. Each is a PDF, a path or an image, tested in
    // that order.
    const auto &steps = onScreen ? snapshot->drawing.steps : snapshot->drawing.stepsOffScreen();
    for (const RZImprintDrawing::Step &step : steps) {
        if (step.pdf) {
            drawPDFPage(painter, step.pdf, step.placement, step.alpha, step.composition);
            continue;
        }
        painter.save();
        painter.setCompositionMode(step.composition);
        if (!step.path.isEmpty()) {
            painter.setOpacity(painter.opacity() * step.alpha);
            // The raster engine keeps a converted copy of every path it draws, about 3 KB, for
            // as long as the path lives; a page of thousands of markups would keep them all.
            QPainterPath drawn;
            drawn.addPath(step.path);
            // addPath copies only the elements, and a new path fills by the odd-even rule. Without
            // this line, overlapping parts of a winding path would turn into holes.
            drawn.setFillRule(step.path.fillRule());
            if (const auto outline = thinStrokeOutline(painter, step.pen, drawn)) {
                // The fill goes first without a pen, then the stroke's outline is filled with the
                // pen's brush on top, the same order in which drawPath paints the two.
                painter.setPen(Qt::NoPen);
                painter.setBrush(step.brush);
                painter.drawPath(drawn);
                painter.fillPath(*outline, step.pen.brush());
            } else {
                painter.setPen(step.pen);
                painter.setBrush(step.brush);
                painter.drawPath(drawn);
            }
        } else {
            drawImageInRect(painter, step.imageRect, step.image, {}, step.alpha);
        }
        painter.restore();
    }
}

ObjectBitmapPlacement objectBitmapPlacement(const QRectF &drawnBounds, double scale)
{
    const auto pixelsAt = [&](double at) {
        return QSize(int(drawnBounds.width() * at + 2), int(drawnBounds.height() * at + 2));
    };
    QSize pixels = pixelsAt(scale);
    // Four times too many pixels halve the scale. The two extra pixels on each side don't shrink
    // with it, so one step may not be enough; the factor 0.999 makes sure that each round gets
    // smaller.
    for (qint64 count = qint64(pixels.width()) * pixels.height(); count > maximumBitmapPixels;
         count = qint64(pixels.width()) * pixels.height()) {
        scale *= std::sqrt(double(maximumBitmapPixels) / double(count)) * 0.999;
        pixels = pixelsAt(scale);
    }
    const QPointF origin(std::floor(drawnBounds.x()), std::floor(drawnBounds.y()));
    // The rectangle comes from the whole pixels and the scale finally used, so a pixel is equally
    // large both ways: 10 × 5 at scale 2 gives 22 × 12 pixels over 11 × 6 page units.
    return {pixels, QRectF(origin, QSizeF(pixels.width() / scale, pixels.height() / scale))};
}

QImage objectBitmap(RZPDFPage &page, const RZPDFImprint &imprint, double scale, PageImageCache &cache)
{
    // The placement may have lowered the scale, so the transform below takes it from the placement
    // and not from the argument.
    const ObjectBitmapPlacement placement = objectBitmapPlacement(imprint.geometry().drawnBounds(), scale);
    const PageImageKey key = objectBitmapKey(page, imprint, placement.pixels);
    if (std::optional<QImage> cached = cache.find(key))
        return *cached;
    QImage bitmap(placement.pixels, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(Qt::transparent);
    {
        // The painter ends with this block, before the bitmap is stored: QImage makes a deep copy
        // of an image that is still being painted on.
        QPainter painter(&bitmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setWorldTransform(pageToView(placement.rect, placement.pixels.width() / placement.rect.width()));
        drawImprint(painter, imprint);
    }
    cache.insert(key, bitmap);
    return bitmap;
}

RZPDFPage::ImprintList imprintsInDrawingOrder(const RZPDFPage::ImprintList &imprints)
{
    // Popups go to the end so that they lie over every other object; within both groups the page's
    // order is kept.
    RZPDFPage::ImprintList ordered;
    RZPDFPage::ImprintList popups;
    for (const auto &imprint : imprints) {
        if (imprint->kind() != ImprintKind::popup)
            ordered.append(imprint);
        else if (popupShows(*imprint))
            popups.append(imprint);
    }
    return ordered + popups;
}

bool drawImprints(QPainter &painter, RZPDFPage &page, const PageDrawContext &context, PageImageCache *cache)
{
    if (!page.hasImprints())
        return false;
    const bool screen = context.target == RZPDFImagerTarget::Screen;
    const RZPDFPage::Snapshot imprints = page.imprints();
    QElapsedTimer spent;
    spent.start();
    bool leftUndrawn = false;
    for (const auto &imprint : imprintsInDrawingOrder(*imprints)) {
        // The screen goes by the hidden state and every other target by the print flag, so an
        // object can show in one and not in the other.
        if (isContentImageProxy(*imprint) || (screen ? imprint->storedForm().isHiddenForScreen() : !imprint->storedForm().shouldPrint()))
            continue;
        if (screen && context.rect && !imprint->geometry().drawnBounds().intersects(*context.rect))
            continue;
        if (screen && cache && drawnFromBitmap(*imprint)) {
            // The same placement as objectBitmap computes, so the cache lookup below uses the key
            // that the bitmap is stored under.
            const ObjectBitmapPlacement placement = objectBitmapPlacement(imprint->geometry().drawnBounds(), context.scale);
            // A page of thousands of objects is not drawn on the main thread at once.
            if (context.deferObjectBitmaps && imprint->capabilities().canDrawInBackground && spent.elapsed() > kObjectBitmapBudgetMs
                && !cache->find(objectBitmapKey(page, *imprint, placement.pixels))) {
                // Only objects that can be drawn in the background and have no bitmap yet are put
                // off; the loop goes on, since later ones may be cached or unable to wait. True as
                // the answer tells the caller that bitmaps are still to be made.
                leftUndrawn = true;
                continue;
            }
            const auto snapshot = imprint->snapshot();
            painter.save();
            // The bitmap was drawn on a transparent ground, so the object's blending with the page
            // has to happen here, when the bitmap is laid down.
            if (snapshot)
                painter.setCompositionMode(snapshot->drawing.composition());
            drawImageInRect(painter, placement.rect, objectBitmap(page, *imprint, context.scale, *cache), {},
                            context.alpha);
            painter.restore();
            continue;
        }
        // Drawn step by step without a bitmap: off screen, without a cache, or while the object is
        // dragged or can't be cached.
        painter.save();
        painter.setOpacity(painter.opacity() * context.alpha);
        painter.setClipRect(drawableBounds(page), Qt::IntersectClip);
        drawImprint(painter, *imprint, screen);
        painter.restore();
    }
    return leftUndrawn;
}

void drawObjectBitmaps(RZPDFPage &page, double scale, PageImageCache &cache)
{
    if (!page.hasImprints())
        return;
    const RZPDFPage::Snapshot imprints = page.imprints();
    for (const auto &imprint : *imprints) {
        // Takes in the objects that drawImprints may put off. The scale must be the one the page
        // is drawn at, or the bitmaps get other sizes and their keys are not found.
        if (!isContentImageProxy(*imprint) && !imprint->storedForm().isHiddenForScreen() && drawnFromBitmap(*imprint)
            && imprint->capabilities().canDrawInBackground)
            objectBitmap(page, *imprint, scale, cache);
    }
}

// --- Thumbnails ---

bool canDrawThumbnailInBackground(RZPDFPage &page)
{
    if (!page.hasImprints())
        return true;
    const RZPDFPage::Snapshot imprints = page.imprints();
    // A single object that can't be drawn in the background is enough for false, since
    // renderThumbnail paints the objects into the same image as the content.
    return std::all_of(imprints->cbegin(), imprints->cend(),
                       [](const auto &imprint) { return imprint->capabilities().canDrawInBackground; });
}

QImage renderThumbnail(RZPDFPage &page, double width, RZPDFImager *imager)
{
    const QRectF bounds = drawableBounds(page);
    // Pixels per page unit for the wanted width, taken as at least 1: a width of 150 for a page
    // 600 wide gives 0.25.
    const double scale = cappedScale(bounds.size(), std::max(1.0, width) / bounds.width());
    const auto pdfPage = page.pdfPage();
    std::unique_ptr<RZPDFImager> own;
    if (!imager && pdfPage) {
        own = RZPDFImager::imagerForDocument(pdfPage->document());
        imager = own.get();
    }
    // The renderer's own image of the content is the quickest; the objects go on top.
    QImage image = imager && pdfPage && bounds == page.bounds() ? imager->uprightImage(*pdfPage, scale) : QImage();
    if (image.isNull()) {
        // A side that rounds to 0 pixels would give a null image that can't be painted on, so each
        // side is at least 1.
        image = QImage(QSizeF(bounds.size() * scale).toSize().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setWorldTransform(pageToView(bounds, scale));
        drawPageOnly(painter, page, {RZPDFImagerTarget::Screen, scale, {}, 1, false, imager});
    } else if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32_Premultiplied) {
        image.convertTo(QImage::Format_RGB32);
    }
    if (page.hasImprints()) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // The scale is taken from the finished image, whose width is a whole number of pixels, so
        // that the objects line up with the content beneath.
        painter.setWorldTransform(pageToView(bounds, image.width() / bounds.width()));
        // Without a cache each object is drawn directly and none is put off, so the answer can be
        // ignored.
        drawImprints(painter, page, {RZPDFImagerTarget::Screen, scale, {}, 1, false, nullptr}, nullptr);
    }
    return image;
}

bool drawThumbnailIfExists(QPainter &painter, RZPDFPage &page, const QRectF &rect, PageImageCache &cache)
{
    const std::optional<QImage> thumbnail = cache.find(thumbnailKey(page));
    if (!thumbnail)
        return false;
    drawImageInRect(painter, rect, *thumbnail);
    return true;
}

// --- Zoomed sections ---

QList<QRectF> visibleTiles(const QRectF &visible, const QRectF &bounds, double scale)
{
    QList<QRectF> tiles;
    // The negated test also turns away a NaN scale, before the grid is made with it.
    if (visible.intersected(bounds).isEmpty() || !(scale > 0))
        return tiles;
    const PagePixelGrid grid(bounds, scale);
    // The tiles are chosen in whole pixels and only then taken back to page space, so their edges
    // fall on the page's pixel grid.
    for (const QRect &tile : grid.tiles(grid.pixelsMeeting(visible)))
        tiles.append(grid.pageRect(tile));
    return tiles;
}

bool drawZoomed(QPainter &painter, const QList<ZoomedArea> &areas, const std::optional<QRectF> &rect, double alpha)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    bool needsPageImage = true;
    QList<QRectF> drawnParts;
    for (const ZoomedArea &area : areas) {
        QRectF part = area.rect;
        if (rect) {
            part = area.rect.intersected(*rect);
            if (part == area.rect)
                needsPageImage = false;
        }
        if (part.isEmpty())
            continue;
        const double sx = area.image.width() / area.rect.width();
        const double sy = area.image.height() / area.rect.height();
        // In page space bottom() is the upper edge, where the image's first row lies. For an area
        // from y 0 to 100 with an image 200 pixels high, the part from 50 to 100 starts at row 0
        // and takes 100 rows.
        const QRectF source((part.x() - area.rect.x()) * sx, (area.rect.bottom() - part.bottom()) * sy, part.width() * sx,
                            part.height() * sy);
        drawImageInRect(painter, part, area.image, source, alpha);
        drawnParts.append(part);
    }
    // The restore has to come before clipOut, or it would undo the reduced clip that the caller
    // goes on painting with.
    painter.restore();
    // What the areas cover is taken out of the clip, so nothing drawn later covers them.
    for (const QRectF &part : drawnParts)
        clipOut(painter, part);
    return needsPageImage;
}

// --- The page ---

PageDrawResult drawPage(QPainter &painter, RZPDFPage &page, const PageDrawContext &context, PageImageCache &cache,
                        const QList<ZoomedArea> &zoomedAreas)
{
    PageDrawResult result;
    const QRectF bounds = drawableBounds(page);
    // Off screen nothing comes from the cache and nothing is left for later, so the result keeps
    // its defaults.
    if (context.target != RZPDFImagerTarget::Screen) {
        drawPageOnly(painter, page, context);
        drawImprints(painter, page, context, nullptr);
        return result;
    }
    drawBlankPage(painter, bounds, false);
    const double drawnWidth = context.scale * bounds.width();
    if (!context.pageView && drawnWidth < thumbnailPathWidth) {
        // The flag is the only sign that a stored thumbnail is out of date, since its key has no
        // generation.
        if (page.needsThumbnailRefresh() || !drawThumbnailIfExists(painter, page, bounds, cache)) {
            page.setNeedsThumbnailRefresh(false);
            const QImage thumbnail = renderThumbnail(page, drawnWidth, context.imager);
            cache.insert(thumbnailKey(page), thumbnail);
            drawImageInRect(painter, bounds, thumbnail);
        }
        drawPageFrame(painter, bounds);
        // The thumbnail already holds the objects, so zoomed areas and object bitmaps are neither
        // drawn nor asked for.
        return result;
    }
    painter.save();
    if (drawZoomed(painter, zoomedAreas, context.rect, context.alpha)) {
        if (const std::optional<QImage> image = cache.find(pageImageKey(page))) {
            drawPageImage(painter, bounds, *image, context);
            // An image that is due for a refresh is still shown until its replacement is there.
            result.needsPageImage = page.needsCacheRefresh();
        } else {
            // Until the page image is made, the thumbnail is stretched over the page, or the
            // placeholder fills it when there is none.
            result.needsPageImage = true;
            if (!drawThumbnailIfExists(painter, page, bounds, cache))
                drawPlaceholder(painter, bounds, context.scale, context.alpha);
        }
    }
    // Ends the clip that keeps the page image off the zoomed areas. The objects come after it, so
    // they are painted over those areas as well.
    painter.restore();
    result.needsObjectBitmaps = drawImprints(painter, page, context, &cache);
    drawPageFrame(painter, bounds);
    return result;
}

} // namespace PageDrawing
