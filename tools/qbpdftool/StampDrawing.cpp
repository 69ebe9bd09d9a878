#include "StampDrawing.h"

#include "PdfDrawing.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace {

constexpr double kBandFontSize = 10;
constexpr double kWatermarkFontSize = 48;

// On a page narrower or lower than the text, the text is scaled down to fit: what lies outside the
// page is neither drawn nor found by text extraction. Scaled rather than set smaller, as Qt draws
// text under a point in size as outlines.
void paintCentred(QPainter &painter, const QString &text, QSizeF size, double fontSize, const QColor &color)
{
    QFont font = painter.font();
    font.setPointSizeF(fontSize);
    painter.setFont(font);
    painter.setPen(color);
    const QFontMetricsF metrics(font, painter.device());
    const double width = std::max(metrics.horizontalAdvance(text), metrics.boundingRect(text).width());
    const double fit = width > 0 ? std::min(1.0, std::min(size.width() / width, size.height() / metrics.height())) : 1.0;
    painter.scale(fit, fit);
    painter.drawText(QRectF(QPointF(0, 0), size / fit), Qt::AlignCenter, text);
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
