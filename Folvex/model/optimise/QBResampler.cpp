#include "model/optimise/QBResampler.h"

#include "model/imprints/RZPDFImprint.h"
#include "model/optimise/ImprintImage.h"

#include <QBPDFKit/images/QBPDFImage.h>

#include <QPainter>

#include <array>
#include <cmath>

namespace {

int bitsPerSample(const QImage &image)
{
    if (image.depth() == 1)
        return 1;
    switch (image.format()) {
    case QImage::Format_Grayscale16:
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied:
        return 16;
    default:
        return 8;
    }
}

// Whether some pixel is not fully opaque (an alpha channel that is all opaque does not count).
bool reallyHasAlpha(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return false;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(row[x]) != 255)
                return true;
        }
    }
    return false;
}

// The image keeps the size in points that `source` had.
void keepPointSize(QImage &image, const QImage &source)
{
    if (source.width() > 0 && source.height() > 0) {
        image.setDotsPerMeterX(std::max(1, int(std::lround(source.dotsPerMeterX() * double(image.width()) / source.width()))));
        image.setDotsPerMeterY(std::max(1, int(std::lround(source.dotsPerMeterY() * double(image.height()) / source.height()))));
    }
}

// The gray level (0 to 255) of every pixel, over white where it is transparent.
QImage grayOverWhite(const QImage &image)
{
    QImage flattened(image.size(), QImage::Format_RGB32);
    flattened.fill(Qt::white);
    {
        QPainter painter(&flattened);
        painter.drawImage(0, 0, image);
    }
    return flattened.convertToFormat(QImage::Format_Grayscale8);
}

// A one-bit image of the gray levels: a pixel is white where its level reaches the threshold
// that `thresholdAt` gives for its place.
template<typename Threshold>
QImage monochrome(const QImage &image, Threshold thresholdAt)
{
    const QImage gray = grayOverWhite(image);
    QImage bitmap(image.size(), QImage::Format_Mono);
    bitmap.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    bitmap.fill(0);
    for (int y = 0; y < gray.height(); ++y) {
        const uchar *in = gray.constScanLine(y);
        uchar *out = bitmap.scanLine(y);
        for (int x = 0; x < gray.width(); ++x) {
            if (in[x] >= thresholdAt(x, y))
                out[x / 8] = uchar(out[x / 8] | (0x80 >> (x % 8)));
        }
    }
    bitmap.setDotsPerMeterX(image.dotsPerMeterX());
    bitmap.setDotsPerMeterY(image.dotsPerMeterY());
    return bitmap;
}

// The samples of a row as bytes per pixel: one for one-bit and gray images, three for RGB,
// four for 32-bit ones; 0 for formats reduced by Qt alone.
int bytesPerPixel(QImage::Format format)
{
    switch (format) {
    case QImage::Format_Mono:
    case QImage::Format_Grayscale8:
        return 1;
    case QImage::Format_RGB888:
        return 3;
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        return 4;
    default:
        return 0;
    }
}

// The image shrunk by a whole factor, each new pixel the average of the factor × factor block
// it covers (one-bit images become gray). Row by row, so a huge scan never exists in 32 bits
// a pixel; Qt's smooth scaling then has only the last, small step to make.
QImage boxReduced(const QImage &source, int factor)
{
    const int channels = bytesPerPixel(source.format());
    const bool mono = source.format() == QImage::Format_Mono;
    const int width = source.width() / factor;
    const int height = source.height() / factor;
    QImage reduced(width, height, mono ? QImage::Format_Grayscale8 : source.format());
    // One-bit samples are read as 0 or 255 through the colour table's first entry being black.
    const bool firstIsBlack = mono && source.colorTable().value(0) == qRgb(0, 0, 0);
    QList<quint64> sums(qsizetype(width) * channels);
    for (int y = 0; y < height; ++y) {
        sums.fill(0);
        for (int row = y * factor; row < (y + 1) * factor; ++row) {
            const uchar *in = source.constScanLine(row);
            for (int x = 0; x < width * factor; ++x) {
                for (int channel = 0; channel < channels; ++channel) {
                    const uint value = mono ? (((in[x / 8] >> (7 - x % 8)) & 1) == (firstIsBlack ? 1u : 0u) ? 255u : 0u)
                                            : in[x * channels + channel];
                    sums[(x / factor) * channels + channel] += value;
                }
            }
        }
        uchar *out = reduced.scanLine(y);
        const quint64 count = quint64(factor) * quint64(factor);
        for (qsizetype index = 0; index < sums.size(); ++index)
            out[index] = uchar((sums[index] + count / 2) / count);
    }
    reduced.setDotsPerMeterX(source.dotsPerMeterX());
    reduced.setDotsPerMeterY(source.dotsPerMeterY());
    return reduced;
}

// The image at `size` with medium-quality (smooth) interpolation, as 32-bit RGB with alpha.
QImage smoothlyScaled(const QImage &source, QSize size)
{
    const int factor = std::min(source.width() / std::max(1, size.width()), source.height() / std::max(1, size.height()));
    const QImage start = factor >= 2 && bytesPerPixel(source.format()) > 0 ? boxReduced(source, factor) : source;
    return start.convertToFormat(QImage::Format_ARGB32).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

QSize QBResampler::resampledSize(QSize pixels, double ratio)
{
    // std::round rounds half away from zero.
    return {int(std::round(pixels.width() * ratio + 0.5)), int(std::round(ratio * pixels.height() + 0.5))};
}

QImage QBResampler::convertToBitmap(const QImage &image)
{
    return monochrome(image, [](int, int) { return 128; });
}

QImage QBResampler::convertToBitmapDither(const QImage &image)
{
    // A 4 × 4 Bayer matrix spreads the thresholds evenly over 1 to 255.
    static constexpr std::array<std::array<int, 4>, 4> bayer{{{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}}};
    return monochrome(image, [](int x, int y) { return bayer[y % 4][x % 4] * 16 + 8; });
}

QImage QBResampler::grayscaleBitmap(const QImage &image)
{
    QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    if (gray.isNull())
        qWarning("graphics or image creation problem: %d, %d", 0, 0);
    return gray.isNull() ? image : gray;
}

QImage QBResampler::resampleBitmap(const QImage &source, qint64 dpi, qint64 max, unsigned resolution,
                                   bool engineImageIsGray)
{
    if (source.isNull())
        return source;
    QImage s = source;
    const bool blackAndWhite = s.depth() > 1 && resolution > grayscale;
    if (dpi < max && max > 0) {
        const QSize size = resampledSize(s.size(), double(dpi) / double(max));
        QImage resampled = smoothlyScaled(s, size.expandedTo(QSize(1, 1)));
        keepPointSize(resampled, s);
        if (bitsPerSample(s) == 1 && !blackAndWhite)
            resampled = convertToBitmap(resampled);
        else if (bitsPerSample(s) == 8 && engineImageIsGray && !reallyHasAlpha(s))
            resampled = grayscaleBitmap(resampled);
        s = resampled;
    }
    if (blackAndWhite)
        return resolution == blackAndWhiteDithered ? convertToBitmapDither(s) : convertToBitmap(s);
    if (resolution == grayscale && s.depth() >= 2)
        return grayscaleBitmap(s);
    return s;
}

QImage QBResampler::resampleImprint(RZPDFImprint &imprint, qint64 dpi, qint64 max, unsigned resolution)
{
    const auto image = ImprintImage::pdfImage(imprint);
    if (!image)
        return {};
    return resampleBitmap(ImprintImage::bitmap(*image).image, dpi, max, resolution, image->isGrayScale());
}
