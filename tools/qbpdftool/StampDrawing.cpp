#include "StampDrawing.h"

#include "PdfDrawing.h"

#include <QFont>
#include <QPainter>

#include <cmath>
#include <numbers>

namespace {

constexpr double kBandFontSize = 10;
constexpr double kWatermarkFontSize = 48;

// The watermark's text centred and turned along the page's rising diagonal.
void paintWatermark(QPainter &painter, const QString &text, QSizeF size)
{
    QFont font = painter.font();
    font.setPointSizeF(kWatermarkFontSize);
    painter.setFont(font);
    painter.setPen(QColor(160, 160, 160));
    painter.translate(size.width() / 2, size.height() / 2);
    painter.rotate(-std::atan2(size.height(), size.width()) * 180 / std::numbers::pi);
    const QRectF line(-size.width(), -kWatermarkFontSize, 2 * size.width(), 2 * kWatermarkFontSize);
    painter.drawText(line, Qt::AlignCenter, text);
}

void paintBand(QPainter &painter, const QString &text, QSizeF size)
{
    QFont font = painter.font();
    font.setPointSizeF(kBandFontSize);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(QPointF(0, 0), size), Qt::AlignCenter, text);
}

}

QByteArray StampDrawing::draw() const
{
    return drawnPdf(size, [this](QPainter &painter) {
        if (kind == Kind::watermark)
            paintWatermark(painter, text, size);
        else
            paintBand(painter, text, size);
    });
}
