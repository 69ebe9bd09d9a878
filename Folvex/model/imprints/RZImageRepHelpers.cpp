/*
 * Conversions return new bitmaps, while dithering, thresholding, inverting and colour removal work
 * in place and are meant for a picture the caller owns. Tests on colour go through one ARGB format
 * so that the source format does not matter, whereas the byte operations see the stored rows as
 * they are. The path to 1-bit runs through 8-bit grey, then optional error diffusion, then the
 * threshold at 128. Encoding picks its format from depth and real transparency.
 */
#include "model/imprints/RZImageRepHelpers.h"

#include "model/import/ImagePDFWriter.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace RZImageRepHelpers {

namespace {

// A view into the image's own memory, valid only while the image lives unchanged. Row padding is
// included.
QByteArrayView dataOf(const QImage &image)
{
    return QByteArrayView(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes());
}

int clampedIndex(double position, int count)
{
    // Rounds to the nearest index, then clamps: with 10 columns, 3.2 gives 3, while 9.6 gives 10
    // and is brought back to 9.
    return std::clamp(int(position + 0.5), 0, count - 1);
}

// Converting first lets the test see plain ARGB values for any source format. The scan stops at
// the first match, and an empty image has none.
template<typename Test>
bool anyPixel(const QImage &image, Test test)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        if (std::any_of(line, line + argb.width(), test))
            return true;
    }
    return false;
}

QByteArray encoded(const QImage &image, const char *format, int quality = -1, int compression = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0)
        writer.setQuality(quality);
    if (compression >= 0)
        writer.setCompression(compression);
    // A failed write may leave partial bytes, so the result is emptied and callers test for that.
    return writer.write(image) ? bytes : QByteArray();
}

} // namespace

QImage colorAdjustedImage(const QImage &image)
{
    const QPixelFormat::ColorModel model = image.pixelFormat().colorModel();
    if (model == QPixelFormat::RGB || model == QPixelFormat::Grayscale || model == QPixelFormat::Alpha)
        return image;
    return pixelRepresentation(image);
}

QImage pixelRepresentation(const QImage &image)
{
    return image.convertToFormat(QImage::Format_RGBA8888);
}

std::array<quint8, 4> pixelValueAtPoint(const QImage &image, QSizeF size, QPointF point)
{
    std::array<quint8, 4> value{};
    if (image.isNull() || size.isEmpty())
        return value;
    const int column = clampedIndex(image.width() * point.x() / size.width(), image.width());
    const int row = clampedIndex(image.height() * point.y() / size.height(), image.height());
    const int bytesPerPixel = std::max(1, image.depth() / 8);
    const uchar *pixel = image.constScanLine(row) + column * bytesPerPixel;
    // A format with fewer than four bytes a pixel leaves the remaining values zero. The bytes keep
    // their stored order, which depends on the format.
    std::copy(pixel, pixel + std::min(4, bytesPerPixel), value.begin());
    return value;
}

void makeColorTransparent(QImage &rgba, quint8 red, quint8 green, quint8 blue, float tolerance)
{
    if (rgba.format() != QImage::Format_RGBA8888)
        return;
    for (int y = 0; y < rgba.height(); ++y) {
        uchar *pixel = rgba.scanLine(y);
        for (int x = 0; x < rgba.width(); ++x, pixel += 4) {
            const int dr = pixel[0] - red, dg = pixel[1] - green, db = pixel[2] - blue;
            // The comparison is strict and on squares, so tolerance 0 clears nothing, not even an
            // exact match. With tolerance 10 a blue difference of 7 weighs 98 and is cleared,
            // while a green one of 5 weighs 100 and stays.
            if (tolerance * tolerance > float(3 * dr * dr + 4 * dg * dg + 2 * db * db))
                std::fill(pixel, pixel + 4, 0);
        }
    }
}

bool reallyHasAlpha(const QImage &image)
{
    // Formats without an alpha channel are settled without converting any pixels.
    if (!image.hasAlphaChannel())
        return false;
    return anyPixel(image, [](QRgb pixel) { return qAlpha(pixel) != 255; });
}

bool isBitmapReally(const QImage &image)
{
    // Colours decide, not byte values: a solid pure red is only bytes 0x00 and 0xFF too.
    return !anyPixel(image, [](QRgb pixel) { return pixel != qRgb(0, 0, 0) && pixel != qRgb(255, 255, 255); });
}

QImage convertToGrayScale(const QImage &image)
{
    QImage grey(image.size(), QImage::Format_Grayscale8);
    // The picture is composed over this white, so transparent areas turn white and not black.
    grey.fill(Qt::white);
    QPainter painter(&grey);
    painter.drawImage(0, 0, image);
    painter.end();
    return grey;
}

void dither(QImage &grey)
{
    if (grey.format() != QImage::Format_Grayscale8)
        return;
    const int w = grey.width(), h = grey.height();
    // Neighbours beyond the sides or below the last row are dropped. The row needs no lower check
    // because offsets never point upwards.
    const auto spread = [&](int x, int y, int error) {
        if (x < 0 || x >= w || y >= h)
            return;
        uchar &v = grey.scanLine(y)[x];
        v = uchar(std::clamp(int(v) - error, 0, 255));
    };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int v = grey.constScanLine(y)[x];
            // The reference is the opposite level, so the error is subtracted as it is.
            const int reference = v >= 128 ? 0 : 255;
            const int error = (v - reference) / 8;
            // All six targets come later in scanning order, so each pixel has received its full
            // share before it is read.
            for (const auto &[dx, dy] : {std::pair{1, 0}, {2, 0}, {-1, 1}, {0, 1}, {1, 1}, {0, 2}})
                spread(x + dx, y + dy, error);
        }
    }
}

QImage convertToBitmap(const QImage &image, bool withDither)
{
    // Always a separate bitmap, because dithering below writes into it.
    QImage grey = image.format() == QImage::Format_Grayscale8 ? image.copy() : convertToGrayScale(image);
    if (withDither)
        dither(grey);
    QImage bitmap(grey.size(), QImage::Format_Mono);
    bitmap.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    // Index 0 is black, so the loop only has to set the white bits.
    bitmap.fill(0);
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *in = grey.constScanLine(y);
        uchar *out = bitmap.scanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            if (in[x] >= 128)
                out[x / 8] |= uchar(0x80 >> (x % 8));
        }
    }
    return bitmap;
}

void forceAdjustContrastGrayscale(QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        uchar *line = image.scanLine(y);
        // Works on bytes and not on pixels: with several channels each is judged alone, alpha
        // included.
        std::transform(line, line + image.bytesPerLine(), line, [](uchar v) { return v > 216 ? 255 : 0; });
    }
}

float proportionBlack(const QImage &image)
{
    const QByteArrayView data = dataOf(image);
    const auto zeros = std::count(data.begin(), data.end(), '\0');
    // The early answer also keeps an empty image from dividing by zero.
    return zeros == 0 ? 0.0f : float(zeros) / float(data.size());
}

void invert(QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        uchar *line = image.scanLine(y);
        // Inverting twice restores the data, since padding and any alpha bytes are flipped along
        // with the rest.
        std::transform(line, line + image.bytesPerLine(), line, [](uchar v) { return uchar(~v); });
    }
}

Encoded imageData(const QImage &image)
{
    if (image.depth() == 1) {
        ImagePDFWriter writer;
        writer.addPage(image, QSizeF(image.size()));
        return {writer.finish(), u"pdf"_s};
    }
    // JPEG has no alpha, so an alpha channel that is opaque throughout does not stand in its way,
    // but a single translucent pixel does. If JPEG encoding fails, the TIFF below takes over.
    if (!reallyHasAlpha(image) && image.depth() > 8) {
        const QByteArray jpeg = encoded(image.convertToFormat(QImage::Format_RGB888), "jpeg", 85);
        if (!jpeg.isEmpty())
            return {jpeg, u"jpg"_s};
    }
    // Qt's TIFF writer: compression 1 is LZW.
    return {encoded(image, "tiff", -1, 1), u"tiff"_s};
}

} // namespace RZImageRepHelpers
