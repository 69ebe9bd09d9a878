#include "StampDrawing.h"

#include "PdfDrawing.h"

#include <QFont>
#include <QPainter>

namespace {

constexpr double kBandFontSize = 10;
constexpr double kWatermarkFontSize = 48;

void paintCentred(QPainter &painter, const QString &text, QSizeF size, double fontSize, const QColor &color)
{
    QFont font = painter.font();
    font.setPointSizeF(fontSize);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QRectF(QPointF(0, 0), size), Qt::AlignCenter, text);
}

}

QByteArray StampDrawing::draw() const
{
    return drawnPdf(size, [this](QPainter &painter) {
        // A watermark is large and light across the middle of the page; level, so that text
        // extraction reads it as one word.
        if (kind == Kind::watermark)
            paintCentred(painter, text, size, kWatermarkFontSize, QColor(160, 160, 160));
        else
            paintCentred(painter, text, size, kBandFontSize, Qt::black);
    });
}
