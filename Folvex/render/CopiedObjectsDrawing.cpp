/*
 * Draws a set of objects, cropped to their united bounds, as PDF data or as a transparent image,
 * both through drawItems(). The renderer wraps the two as callables for the clipboard.
 */
#include "render/CopiedObjectsDrawing.h"

#include "model/imprints/RZPDFImprint.h"
#include "render/PageDrawing.h"
#include "render/RZPDFRenderer.h"

#include <QPainter>

namespace {

QRectF unitedBounds(const CopiedObjectsDrawing::Items &items)
{
    QRectF frame;
    for (const auto &item : items)
        frame = frame.united(item->geometry().drawnBounds());
    return frame;
}

// Draws the objects with `frame` (page space, y up) filling the painter's `size`.
void drawItems(QPainter &painter, const CopiedObjectsDrawing::Items &items, const QRectF &frame, const QSizeF &size)
{
    // Points pass through these steps from the last to the first. With a frame of x 10 to 30 and y
    // 100 to 150 on a 40 by 100 size, (10, 150) lands on (0, 0) and (30, 100) on (40, 100).
    painter.scale(size.width() / frame.width(), size.height() / frame.height());
    painter.translate(-frame.left(), frame.bottom());
    painter.scale(1, -1);
    for (const auto &item : items)
        PageDrawing::drawImprint(painter, *item);
}

} // namespace

QByteArray CopiedObjectsDrawing::pdfData(const Items &items)
{
    const QRectF frame = unitedBounds(items);
    if (frame.isEmpty())
        return {};
    return RZPDFRenderer::drawnPDF(frame.size(),
                                   [&](QPainter &painter) { drawItems(painter, items, frame, frame.size()); });
}

QImage CopiedObjectsDrawing::image(const Items &items, double scale)
{
    const QRectF frame = unitedBounds(items);
    const QSize pixels = PageDrawing::objectBitmapPlacement(frame, scale).pixels;
    // An empty frame would make drawItems() divide by zero, and an image without pixels cannot be
    // painted on.
    if (frame.isEmpty() || pixels.isEmpty())
        return {};
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    drawItems(painter, items, frame, pixels);
    return image;
}

ClipboardPayload::Renderer CopiedObjectsDrawing::renderer()
{
    return {[](const Items &items) { return pdfData(items); }, [](const Items &items) { return image(items); }};
}
