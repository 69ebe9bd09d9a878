/*
 * Draws pages from a rendering copy, either as an image made for the exact device pixels or as
 * vector output recorded and played back. The drawPage overloads and drawUpright only prepare the
 * painter; drawContent then picks the route, and drawImage takes the image one. The uprightImage
 * family asks the copy for pixels without a painter, except where a required size forces a
 * repaint. Page indexes count from 0 and the copy's page numbers from 1, hence the + 1 in each
 * call.
 */
#include "render/RZPDFImager.h"

#include "render/PagePixelGrid.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/document/QBPDFRenderingCopy.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPicture>
#include <cmath>

namespace {

constexpr double pointsPerInch = 72.0;

// The renderer's image can stand in for its vector drawing when the painter reaches the page's
// pixels upright and unstretched.
bool isUprightScale(const QTransform &transform)
{
    // Turned, mirrored or unevenly scaled pages fail this test: factors of 2 and 2 pass, 2 and 2.1
    // do not.
    const double scale = transform.m11();
    return scale > 0 && transform.m22() > 0 && std::abs(transform.m12()) < 1e-9 && std::abs(transform.m21()) < 1e-9
           && std::abs(transform.m22() - scale) <= 1e-9 * scale;
}

// The device pixels the painter may reach: its device, within its clip.
QRectF reachablePixels(const QPainter &painter, double pixelRatio)
{
    const QPaintDevice &device = *painter.device();
    QRectF pixels(0, 0, device.width() * pixelRatio, device.height() * pixelRatio);
    if (painter.hasClipping()) {
        // The clip is in the painter's own coordinates. Qt applies the left factor first, so it
        // goes to device units and then to physical pixels.
        const QTransform toPixels = painter.combinedTransform() * QTransform::fromScale(pixelRatio, pixelRatio);
        pixels &= toPixels.mapRect(painter.clipBoundingRect());
    }
    return pixels;
}

// The turn by `angle` degrees counter-clockwise about the middle of a page of `size`.
QTransform turnAboutMiddle(const QSizeF &size, int angle)
{
    const QPointF middle(size.width() / 2, size.height() / 2);
    // Read from left to right: the middle goes to the origin, the page turns, and the middle goes
    // back.
    return QTransform::fromTranslate(-middle.x(), -middle.y()) * QTransform().rotate(angle)
           * QTransform::fromTranslate(middle.x(), middle.y());
}

} // namespace

// Gives null when there is no document or it yields no rendering copy, so callers must check.
std::unique_ptr<RZPDFImager> RZPDFImager::imagerForDocument(const std::shared_ptr<QBPDFDocument> &document)
{
    std::shared_ptr<QBPDFRenderingCopy> copy = document ? document->renderingCopy() : nullptr;
    return copy ? std::make_unique<RZPDFImager>(std::move(copy)) : nullptr;
}

// The copy must not be null: the methods use it without a check.
RZPDFImager::RZPDFImager(std::shared_ptr<QBPDFRenderingCopy> copy, RZPDFImagerTarget target)
    : m_copy(std::move(copy)), m_target(target)
{
}

int RZPDFImager::pageCount() const
{
    return m_copy->pageCount();
}

QTransform RZPDFImager::rendererToUserSpace(const QRectF &visibleArea, int rotation)
{
    // User space to the renderer's: to the visible area's corner, turned clockwise by the
    // rotation, moved back to the origin, then flipped to y down.
    QTransform toRenderer = QTransform::fromTranslate(-visibleArea.x(), -visibleArea.y()) * QTransform().rotate(-rotation);
    // A 600 by 800 area with rotation 90 lands on x 0 to 800 and y -600 to 0, so it is moved by
    // 600 before the flip. The user point (0, 800), the unturned top left, ends at (800, 0), the
    // top right.
    const QRectF turned = toRenderer.mapRect(visibleArea);
    toRenderer *= QTransform::fromTranslate(-turned.x(), -turned.y());
    toRenderer *= QTransform(1, 0, 0, -1, 0, turned.height());
    return toRenderer.inverted();
}

bool RZPDFImager::drawPage(QBPDFPage &page, QPainter &painter, std::optional<float> alpha)
{
    if (alpha && *alpha < 1)
        painter.setOpacity(*alpha);
    painter.save();
    const bool drawn = drawContent(page, painter);
    painter.restore();
    return drawn;
}

bool RZPDFImager::drawPage(QBPDFPage &page, QPainter &painter, int angle, bool applyTranslation)
{
    const QRectF visible = page.visibleArea();
    if (!visible.isValid())
        return false;
    painter.save();
    if (applyTranslation && visible.topLeft() != QPointF(0, 0))
        painter.translate(-visible.topLeft());
    // Combined with the painter's transform rather than replacing it, so the turn acts on page
    // coordinates before the caller's placement.
    if (angle != 0)
        painter.setWorldTransform(turnAboutMiddle(visible.size(), angle), true);
    m_quartzFilter.reset();
    // Set after the transforms, so the clip turns with the page; drawImage later uses it to limit
    // the pixels it renders.
    painter.setClipRect(visible, Qt::IntersectClip);
    if (m_target == RZPDFImagerTarget::Screen && !m_skipDrawingPageBackground)
        painter.fillRect(visible, Qt::white);
    const bool drawn = drawContent(page, painter);
    painter.restore();
    return drawn;
}

bool RZPDFImager::drawUpright(QBPDFPage &page, QPainter &painter, double scale, const QRectF &section)
{
    // Turns the page's clockwise rotation into a counter-clockwise angle: 90 gives 270, and 0
    // gives 0 rather than 360, so drawPage skips the turn.
    const int angle = int((360 - page.rotationAngle() % 360) % 360);
    const QRectF visible = page.visibleArea();
    // Where the full drawing puts the page (turned about the middle, then moved by the crop
    // box's offset); moved back to the origin below.
    const QRectF turned = (turnAboutMiddle(visible.size(), angle) * QTransform::fromTranslate(-visible.x(), -visible.y()))
                              .mapRect(visible);
    painter.save();
    // The transform added last acts first on a point: the turned page moves to the origin, is
    // flipped, shifted by the section's corner and then scaled.
    painter.scale(scale, scale);
    painter.translate(-section.topLeft());
    painter.setWorldTransform(QTransform(1, 0, 0, -1, 0, turned.height()), true); // y up
    painter.translate(-turned.topLeft());
    const bool drawn = drawPage(page, painter, angle, true);
    painter.restore();
    return drawn;
}

QRect RZPDFImager::uprightPixels(QBPDFPage &page, double scale, const QRectF &section)
{
    const QSizeF visible = page.visibleArea().size();
    // A quarter turn swaps the sides, as the section and the result are measured on the upright
    // page.
    const QSizeF upright = page.rotationAngle() % 180 == 90 ? visible.transposed() : visible;
    const QSizeF points = section.isNull() ? upright : section.size();
    // The corner is rounded to the nearest pixel and the size rounded up: x 10.3 and width 20.1 at
    // scale 2 give 21 and 41. A null section means the whole page.
    return QRect((section.topLeft() * scale).toPoint(),
                 QSize(PagePixelGrid::coveringPixels(points.width(), scale), PagePixelGrid::coveringPixels(points.height(), scale)));
}

QImage RZPDFImager::uprightImage(QBPDFPage &page, double scale, const QRectF &section)
{
    // The copy takes dots per inch, so a scale of 2 pixels per point is 144.
    return m_copy->pageImage(page.pageIndex() + 1, pointsPerInch * scale, uprightPixels(page, scale, section));
}

QImage RZPDFImager::uprightImageWithoutPaper(QBPDFPage &page, double scale)
{
    return m_copy->pageImage(page.pageIndex() + 1, pointsPerInch * scale, uprightPixels(page, scale),
                             QBPDFRenderingCopy::Paper::none);
}

QImage RZPDFImager::placedImageWithoutPaper(QBPDFPage &page, const QTransform &toPixels, const QSize &pixels)
{
    // Here the caller's transform places the page in the pixels, in place of a scale and section.
    return m_copy->placedPageImage(page.pageIndex() + 1, toPixels, pixels);
}

QImage RZPDFImager::uprightImageOfSize(QBPDFPage &page, double scale, const QRectF &section, const QSize &pixels)
{
    // A render of the right size is returned as it is. Another size, or a null image, leads to
    // painting the page on a canvas of the size asked for.
    QImage image = uprightImage(page, scale, section);
    if (image.size() == pixels)
        return image;
    image = QImage(pixels, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    // A new QImage has undefined content, and drawPage paints the white background only for the
    // Screen target.
    image.fill(Qt::white);
    QPainter painter(&image);
    const bool drawn = drawUpright(page, painter, scale, section);
    // The painter must let go of the image before it is returned.
    painter.end();
    return drawn ? image : QImage();
}

bool RZPDFImager::drawContent(QBPDFPage &page, QPainter &painter)
{
    const quint32 number = page.pageIndex() + 1;
    const QSizeF size = m_copy->pageSize(number);
    if (size.isEmpty())
        return false;
    const QTransform toUser = rendererToUserSpace(page.visibleArea(), int(page.rotationAngle()));
    // Only a raster device drawn to as a screen can take the image route, and only if the page
    // arrives upright; other cases use the vector output.
    if (m_target == RZPDFImagerTarget::Screen && painter.paintEngine()->type() == QPaintEngine::Raster) {
        const double pixelRatio = painter.device()->devicePixelRatioF();
        const QTransform toPixels = toUser * painter.combinedTransform() * QTransform::fromScale(pixelRatio, pixelRatio);
        if (isUprightScale(toPixels))
            return drawImage(number, painter, toPixels, size);
    }
    // The renderer's vector output sets its transforms outright, dropping the painter's own, so
    // it is recorded first and played back under the painter's transform.
    QPicture picture;
    {
        // The inner scope ends the recorder, which completes the picture before it is played back.
        QPainter recorder(&picture);
        if (!m_copy->drawPage(number, recorder))
            return false;
    }
    painter.setWorldTransform(toUser, true);
    // Playing back scales by the device's resolution over the recording's; undone here.
    const QPaintDevice &device = *painter.device();
    // For a 96 dpi recording on a 300 dpi device, playback enlarges by 300/96 and this scales by
    // 96/300. The transform is left changed here; both drawPage overloads restore the painter
    // afterwards.
    painter.scale(double(picture.logicalDpiX()) / device.logicalDpiX(), double(picture.logicalDpiY()) / device.logicalDpiY());
    painter.drawPicture(0, 0, picture);
    return true;
}

bool RZPDFImager::drawImage(quint32 number, QPainter &painter, const QTransform &toPixels, const QSizeF &size)
{
    const double pixelRatio = painter.device()->devicePixelRatioF();
    const double scale = toPixels.m11();
    // Rounded to a whole pixel so that the image is drawn one to one without resampling.
    const QPoint origin(qRound(toPixels.dx()), qRound(toPixels.dy()));
    const QRect whole(0, 0, PagePixelGrid::coveringPixels(size.width(), scale), PagePixelGrid::coveringPixels(size.height(), scale));
    // With the page's origin at pixel (100, 50) of an 800 by 600 device, at most its first 700 by
    // 550 pixels are rendered, however large the zoomed page is.
    const QRect section = reachablePixels(painter, pixelRatio).translated(-origin).toAlignedRect() & whole;
    if (section.isEmpty())
        return true; // nothing of the page can be seen
    QImage image = m_copy->pageImage(number, pointsPerInch * scale, section);
    if (image.isNull())
        return false;
    image.setDevicePixelRatio(pixelRatio);
    painter.save();
    // The image is already at device resolution, so the painter's transform must not scale it
    // again. Positions are then in logical units: pixel 300 at ratio 2 is drawn at 150.
    painter.resetTransform();
    painter.drawImage(QPointF(origin + section.topLeft()) / pixelRatio, image);
    painter.restore();
    return true;
}
