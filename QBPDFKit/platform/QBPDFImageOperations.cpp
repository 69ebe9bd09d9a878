/*
 * Turns encoded pictures upright and bounds their size. The encoded route reads format and
 * orientation first, decodes the pixels as stored, has imageByScalingAndRotating draw them through
 * a matrix built from the stored size, and encodes the result again. Input that is already upright
 * leaves before decoding, so that route does not shrink it.
 */
#include "platform/QBPDFImageOperations.h"

#include "support/Log.h"

#include <QBuffer>
#include <QImageIOHandler>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTransform>

namespace {

constexpr qreal maximumSide = 1024;

// The EXIF orientation that the reader's transformation stands for.
int orientationOf(QImageIOHandler::Transformations transformation)
{
    switch (int(transformation)) {
    case QImageIOHandler::TransformationMirror: return 2;
    case QImageIOHandler::TransformationRotate180: return 3;
    case QImageIOHandler::TransformationFlip: return 4;
    case QImageIOHandler::TransformationFlipAndRotate90: return 5;
    case QImageIOHandler::TransformationRotate90: return 6;
    case QImageIOHandler::TransformationMirrorAndRotate90: return 7;
    case QImageIOHandler::TransformationRotate270: return 8;
    default: return 1;
    }
}

// Maps the stored pixels of a w × h image onto the upright picture (y downwards).
QTransform uprightTransform(int orientation, qreal w, qreal h)
{
    switch (orientation) {
    case 1: return {};
    case 2: return {-1, 0, 0, 1, w, 0};
    case 3: return {-1, 0, 0, -1, w, h};
    case 4: return {1, 0, 0, -1, 0, h};
    case 5: return {0, 1, 1, 0, 0, 0};
    // For a 4 × 3 image, x' = 3 - y and y' = x: the stored corner (0, 0) lands at (3, 0), the top
    // right of the 3 × 4 result.
    case 6: return {0, 1, -1, 0, h, 0};
    case 7: return {0, -1, -1, 0, h, w};
    case 8: return {0, -1, 1, 0, 0, w};
    }
    qbpdf::logLine(QStringLiteral("Invalid image orientation"));
    return {};
}

QSize scaledSize(qreal w, qreal h)
{
    if (w <= maximumSide && h <= maximumSide)
        return {int(w), int(h)};
    // 4000 × 3000 has aspect 1.33 and becomes 1024 × 768.
    const qreal aspect = w / h;
    const qreal width = aspect > 1 ? maximumSide : maximumSide * aspect;
    const qreal height = aspect > 1 ? maximumSide / aspect : maximumSide;
    // The floor of 1 keeps very thin images drawable: 5000 × 2 gives a height of 0.41, which would
    // truncate to 0.
    return {std::max(1, int(width)), std::max(1, int(height))};
}

} // namespace

bool QBPDFIsJPEG(const QString &path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    return reader.canRead() && reader.format() == "jpeg";
}

QByteArray QBPDFScaledAndRotatedImageData(const QByteArray &data)
{
    QBuffer input;
    input.setData(data);
    input.open(QIODevice::ReadOnly);
    QImageReader reader(&input);
    // The pixels must arrive as stored: if the reader applied the orientation as well, the picture
    // would be turned twice.
    reader.setAutoTransform(false);
    const QByteArray format = reader.format();
    const int orientation = orientationOf(reader.transformation());
    if (format.isEmpty() || orientation == 1)
        return data;
    const QImage image = reader.read();
    if (image.isNull())
        return data;

    QByteArray encoded;
    encoded.reserve(data.size());
    QBuffer output(&encoded);
    output.open(QIODevice::WriteOnly);
    // The writer stores no orientation, which reads as upright.
    QImageWriter writer(&output, format);
    if (!writer.write(qbpdf::imageByScalingAndRotating(image, orientation)))
        return data;
    return encoded;
}

QImage qbpdf::imageByScalingAndRotating(const QImage &image, int orientation)
{
    if (image.isNull())
        return {};
    const qreal w = image.width();
    const qreal h = image.height();
    const QTransform upright = uprightTransform(orientation, w, h);
    QSize size = scaledSize(w, h);
    // Computed before the transpose, while size and w both still describe the stored picture.
    const qreal scale = size.width() / w;
    const bool sidesExchanged = orientation >= 5 && orientation <= 8;
    if (sidesExchanged)
        size.transpose();

    QImage drawn(size, image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    // Source mode copies the image's alpha instead of blending it with the fill.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, scale != 1);
    painter.scale(scale, scale);
    // Combining applies upright first and the scale after it, so the matrix's offsets, given in
    // stored pixels, shrink with the picture.
    painter.setWorldTransform(upright, true);
    painter.drawImage(0, 0, image);
    return drawn;
}
