#include "ui/editing/PageViewClipboard.h"

#include "model/commands/ClipboardPayload.h"
#include "model/export/DocumentText.h"
#include "model/imprints/RZPDFImprint.h"
#include "render/PageDrawing.h"
#include "render/RZPDFRenderer.h"

#include <QMimeData>
#include <QPainter>
#include <QTextDocument>

namespace {

QRectF unitedBounds(const PageViewClipboard::Items &items)
{
    QRectF frame;
    for (const auto &item : items)
        frame = frame.united(item->geometry().drawnBounds());
    return frame;
}

// Draws the objects with `frame` (page space, y up) filling the painter's `size`.
void drawItems(QPainter &painter, const PageViewClipboard::Items &items, const QRectF &frame, const QSizeF &size)
{
    painter.scale(size.width() / frame.width(), size.height() / frame.height());
    painter.translate(-frame.left(), frame.bottom());
    painter.scale(1, -1);
    for (const auto &item : items)
        PageDrawing::drawImprint(painter, *item);
}

} // namespace

std::unique_ptr<QMimeData> PageViewClipboard::textData(const QList<QBPDFTextRun> &runs)
{
    auto data = std::make_unique<QMimeData>();
    data->setText(QString::fromUtf8(DocumentText::textData(runs, false)));
    data->setData(rtfType, DocumentText::textData(runs, true));
    return data;
}

std::unique_ptr<QMimeData> PageViewClipboard::objectsData(const Items &items)
{
    return std::make_unique<ClipboardPayload>(
        items, ClipboardPayload::Renderer{[](const Items &objects) { return pdfData(objects); },
                                          [](const Items &objects) { return image(objects); }});
}

QByteArray PageViewClipboard::pdfData(const Items &items)
{
    const QRectF frame = unitedBounds(items);
    if (frame.isEmpty())
        return {};
    return RZPDFRenderer::drawnPDF(frame.size(),
                                   [&](QPainter &painter) { drawItems(painter, items, frame, frame.size()); });
}

QImage PageViewClipboard::image(const Items &items, double scale)
{
    const QRectF frame = unitedBounds(items);
    const QSize pixels = PageDrawing::objectBitmapPlacement(frame, scale).pixels;
    if (frame.isEmpty() || pixels.isEmpty())
        return {};
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    drawItems(painter, items, frame, pixels);
    return image;
}
