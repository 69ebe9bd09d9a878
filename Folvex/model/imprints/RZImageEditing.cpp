/*
 * Resolution, redaction-like painting and filters are computed on a QImage and handed back as a
 * value, so the caller's picture stays unchanged. Grey and black-and-white conversion is left to
 * RZImageRepHelpers, while lightness and downsampling are done here.
 */
#include "model/imprints/RZImageEditing.h"

#include "model/imprints/RZImageRepHelpers.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace RZImageEditing {

qint64 dpi(QSize pixels, QSizeF points)
{
    if (pixels.isEmpty() || !(points.width() > 0) || !(points.height() > 0))
        return -1;
    const float x = float(pixels.width()) / float(points.width() / 72);
    const float y = float(pixels.height()) / float(points.height() / 72);
    // Resolutions of 300 across and 100 down give 224, and equal ones come back as they are.
    return qint64(std::sqrt(double(x) * x + double(y) * y) / std::sqrt(2.0) + 0.5);
}

QImage fillRects(const QImage &image, QSizeF points, const QList<QRectF> &rects, const QColor &color)
{
    const bool bilevel = image.depth() == 1;
    QImage painted = bilevel ? image.convertToFormat(QImage::Format_Grayscale8) : image;
    if (!(points.width() > 0) || !(points.height() > 0) || painted.isNull())
        return image;
    {
        QPainter painter(&painted);
        painter.setRenderHint(QPainter::Antialiasing, false);
        // From points with y up to the image's pixels with y down.
        painter.scale(painted.width() / points.width(), -painted.height() / points.height());
        painter.translate(0, -points.height());
        // Painted back to front, so where rectangles overlap the first in the list ends on top.
        // The enclosing block ends the painter before the pixels are read.
        for (auto rect = rects.crbegin(); rect != rects.crend(); ++rect)
            painter.fillRect(*rect, color);
    }
    // No dithering here: a plain threshold keeps the painted edges hard.
    return bilevel ? RZImageRepHelpers::convertToBitmap(painted, false) : painted;
}

QImage applyFilter(const QImage &image, Filter filter, double amount)
{
    switch (filter) {
    case Filter::Grey:
        return RZImageRepHelpers::convertToGrayScale(image);
    case Filter::BlackAndWhite:
        return RZImageRepHelpers::convertToBitmap(image, true);
    case Filter::Lightness: {
        const int shift = int(std::lround(std::clamp(amount, -1.0, 1.0) * 255));
        // Colours are not premultiplied in this format, so the shift acts on them independently of
        // alpha, and each channel saturates at 0 or 255.
        QImage lighter = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < lighter.height(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(lighter.scanLine(y));
            for (int x = 0; x < lighter.width(); ++x) {
                const QRgb p = row[x];
                row[x] = qRgba(std::clamp(qRed(p) + shift, 0, 255), std::clamp(qGreen(p) + shift, 0, 255),
                               std::clamp(qBlue(p) + shift, 0, 255), qAlpha(p));
            }
        }
        return lighter;
    }
    case Filter::Downsample: {
        const double factor = std::clamp(amount, 0.05, 1.0);
        // Truncation could leave nothing, so a side of 10 pixels at 0.05 becomes 1, not 0.
        const QSize size(std::max(1, int(image.width() * factor)), std::max(1, int(image.height() * factor)));
        return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    }
    return image;
}

} // namespace RZImageEditing
