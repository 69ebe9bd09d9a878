/*
 * Tints an image by filling a second one of the same size with the colour, cutting it to the
 * image's alpha and drawing both into the rectangle; the state form only picks the colour with
 * templateColor first.
 */
#include "platform/TemplateImage.h"

#include <QPainter>

using namespace Qt::StringLiterals;

void drawAsTemplateInRect(QPainter &painter, const QImage &image, const QRectF &rect, const QColor &color)
{
    // At least one pixel each way, since scaling to an empty size gives a null image.
    const QSize pixels = rect.size().toSize().expandedTo(QSize(1, 1));
    const QImage shape = image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage tinted(pixels, QImage::Format_ARGB32_Premultiplied);
    tinted.fill(color);
    QPainter mask(&tinted);
    mask.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    mask.drawImage(0, 0, shape);
    mask.end();

    painter.save();
    // For an opaque pixel and a tint of alpha 0.2, the two layers together cover 0.2 + 0.8 * 0.5 =
    // 0.6.
    painter.setOpacity(0.5);
    painter.drawImage(rect, shape);
    painter.setOpacity(1.0);
    painter.drawImage(rect, tinted);
    painter.restore();
}

void drawAsTemplateInRect(QPainter &painter, const QImage &image, const QRectF &rect, bool activated, bool enabled, bool selected)
{
    drawAsTemplateInRect(painter, image, rect, templateColor(activated, enabled, selected));
}

QColor templateColor(bool activated, bool enabled, bool selected)
{
    const double alpha = enabled ? 1.0 : 0.2;
    if (selected)
        return activated ? QColor::fromRgbF(0.0f, 0.55f, 0.98f, alpha) : QColor::fromRgbF(0.5f, 0.75f, 0.98f, alpha);
    return activated ? QColor::fromRgbF(0.33f, 0.33f, 0.33f, alpha) : QColor::fromRgbF(0.66f, 0.66f, 0.66f, alpha);
}
