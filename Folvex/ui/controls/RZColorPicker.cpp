/*
 * Paints a swatch into a transparent image: an oval with optional fill and outline, then a ring
 * around it if selected.
 */
#include "ui/controls/RZColorPicker.h"

#include <QPainter>

RZColorPicker &RZColorPicker::sharedColorPicker()
{
    static RZColorPicker picker;
    return picker;
}

QImage RZColorPicker::ovalWithFillColor(const std::optional<QColor> &fill, const std::optional<QColor> &stroke,
                                        int opacityPercent, bool selected) const
{
    QImage image(swatchSize, swatchSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Spans 3.5 to 20.5 of the 24 pixels, leaving room for the 2-pixel selection ring drawn on 1
    // to 23.
    const QRectF oval(3.5, 3.5, swatchSize - 7, swatchSize - 7);
    if (fill) {
        QColor color = *fill;
        // The opacity replaces the colour's own alpha; 150 counts as 100.
        color.setAlphaF(float(std::clamp(opacityPercent, 0, 100)) / 100.0f);
        painter.setBrush(color);
    }
    painter.setPen(QPen(stroke.value_or(QColor(Qt::gray)), 1));
    painter.drawEllipse(oval);
    if (selected) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(0, 120, 215), 2));
        painter.drawEllipse(QRectF(1, 1, swatchSize - 2, swatchSize - 2));
    }
    return image;
}
