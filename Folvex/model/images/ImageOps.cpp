/*
 * Works on whole pictures and hands back new ones, leaving the caller's image as it was. Cropping
 * first maps page rectangles to pixel rectangles, turning y over, and then copies. The tone,
 * turning and alpha steps go through 32-bit ARGB with colours not multiplied by alpha, so that
 * either can change without the other. Conversions to grey or 1-bit run on the colours alone, and
 * the transparency is put back afterwards.
 */
#include "model/images/ImageOps.h"

#include "model/imprints/RZImageRepHelpers.h"

#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

bool isBilevel(const QImage &image)
{
    return image.depth() == 1;
}

// Bilevel sources stay bilevel, grey ones grey.
QImage inSourceDepth(const QImage &source, const QImage &result)
{
    // False asks for no dithering, which would scatter dots over line art.
    if (isBilevel(source))
        return RZImageRepHelpers::convertToBitmap(result, false);
    if (source.format() == QImage::Format_Grayscale8)
        return result.convertToFormat(QImage::Format_Grayscale8);
    return result;
}

double toLinear(double c)
{
    // The sRGB curve, straight near black and a power above; toSrgb() is its inverse, and its
    // limit is this one's image: 0.04045 / 12.92 = 0.0031308.
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double toSrgb(double c)
{
    return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}

// One table for every channel: exposure in linear light, then contrast about mid-grey.
std::array<uchar, 256> toneTable(double exposure, double contrast)
{
    // A slider value of 1 multiplies the light by 8, and -1 divides it by 8.
    const double gain = std::exp2(3 * exposure);
    const double factor = ImageOps::contrastFactor(contrast);
    std::array<uchar, 256> table{};
    for (int i = 0; i < 256; ++i) {
        // Light beyond white is cut off before contrast is applied. With a gain of 2 and no
        // contrast change, level 128 is about 0.216 in linear light, doubles to 0.432 and comes
        // back as level 176.
        const double exposed = toSrgb(std::min(1.0, toLinear(i / 255.0) * gain));
        const double contrasted = (exposed - 0.5) * factor + 0.5;
        table[i] = uchar(std::lround(std::clamp(contrasted, 0.0, 1.0) * 255));
    }
    return table;
}

// Turned about the centre; each pixel is read from the nearest source pixel, clamped to the edges.
QImage turned(const QImage &argb, double degrees)
{
    if (degrees == 0)
        return argb;
    const QPointF centre(argb.width() / 2.0, argb.height() / 2.0);
    // Maps from the result back to the source, so that every output pixel gets a value and no
    // holes appear. QTransform applies the last call first: centre to origin, turn, then back.
    const QTransform back = QTransform::fromTranslate(centre.x(), centre.y())
                                .rotate(-degrees)
                                .translate(-centre.x(), -centre.y());
    QImage out(argb.size(), argb.format());
    for (int y = 0; y < out.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            // Half a pixel is added to map pixel centres; floor then gives the index of the pixel
            // that holds the point.
            const QPointF source = back.map(QPointF(x + 0.5, y + 0.5));
            // Corners that come from outside the picture repeat its edge pixels, as the result
            // keeps the source's size.
            const int sx = std::clamp(int(std::floor(source.x())), 0, argb.width() - 1);
            const int sy = std::clamp(int(std::floor(source.y())), 0, argb.height() - 1);
            row[x] = reinterpret_cast<const QRgb *>(argb.constScanLine(sy))[sx];
        }
    }
    return out;
}

// `converted` with the alpha of `source`, its same-size origin.
QImage alphaKept(const QImage &converted, const QImage &source)
{
    if (!source.hasAlphaChannel())
        return converted;
    // Must stay alive until withAlpha() returns: `levels` borrows its bytes instead of copying
    // them, with its row length because QImage may pad rows.
    const QImage alpha = source.convertToFormat(QImage::Format_Alpha8);
    // The same bytes read as grey levels.
    const QImage levels(alpha.constBits(), alpha.width(), alpha.height(), alpha.bytesPerLine(),
                        QImage::Format_Grayscale8);
    return ImageOps::withAlpha(converted, levels);
}

// The colours of `image` without its alpha, so that grey and 1-bit conversions see them unblended.
QImage opaqueColours(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return image;
    // The first conversion gives colours not multiplied by alpha, the second drops the alpha.
    return image.convertToFormat(QImage::Format_ARGB32).convertToFormat(QImage::Format_RGB32);
}

} // namespace

namespace ImageOps {

QImage withAlpha(const QImage &colours, const QImage &alpha)
{
    if (colours.isNull() || alpha.isNull())
        return colours;
    // A mask of another size is stretched to cover the picture, without regard to its proportions.
    const QImage levels = alpha.convertToFormat(QImage::Format_Grayscale8)
                              .scaled(colours.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage out = colours.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        const uchar *a = levels.constScanLine(y);
        auto *row = reinterpret_cast<QRgb *>(out.scanLine(y));
        // The mask replaces any alpha `colours` had; the two are not multiplied.
        for (int x = 0; x < out.width(); ++x)
            row[x] = (row[x] & RGB_MASK) | (QRgb(a[x]) << 24);
    }
    return out;
}

// Page y runs up and pixel rows run down, so the top row comes from the larger y, which QRectF
// calls bottom. For 200 × 100 pixels in bounds (0, 0, 100, 50), a selection at (10, 30) sized 20 ×
// 20 gives scale 2, columns 20 to 60 and rows 0 to 40.
QRect cropPixels(QSize pixels, const QRectF &bounds, const QRectF &selection)
{
    const QRectF kept = bounds.intersected(selection);
    // Also keeps the scales below from dividing by zero.
    if (bounds.width() <= 0 || bounds.height() <= 0 || kept.width() <= 0 || kept.height() <= 0)
        return {};
    const double sx = pixels.width() / bounds.width(), sy = pixels.height() / bounds.height();
    // Edges rounded to the nearest pixel: a selection at the picture's bounds keeps every pixel.
    const QPoint topLeft(int(std::lround((kept.left() - bounds.left()) * sx)),
                         int(std::lround((bounds.bottom() - kept.bottom()) * sy)));
    // Both edges are rounded, not the size, so neighbouring selections share a border without gap
    // or overlap. A very thin selection can round to no pixels, which crop() turns into a null
    // image.
    const QPoint end(int(std::lround((kept.right() - bounds.left()) * sx)),
                     int(std::lround((bounds.bottom() - kept.top()) * sy)));
    return QRect(topLeft, QSize(end.x() - topLeft.x(), end.y() - topLeft.y())).intersected(QRect(QPoint(0, 0), pixels));
}

QImage crop(const QImage &image, const QRect &pixels)
{
    const QRect kept = pixels.intersected(image.rect());
    // The empty case needs its own answer, because QImage::copy() takes a null rectangle to mean
    // the whole picture.
    return kept.isEmpty() ? QImage() : image.copy(kept);
}

QRectF croppedBounds(const QRectF &bounds, const QRectF &selection, bool scaleToFit)
{
    if (!scaleToFit || selection.isEmpty())
        return selection;
    // The side that fills more of the frame sets the scale. A 50 × 50 selection in a 200 × 100
    // frame has ratios 0.25 and 0.5, so k is 2 and the 100 × 100 result stands 50 in from the
    // left.
    const float k = 1 / std::max(float(selection.width() / bounds.width()), float(selection.height() / bounds.height()));
    const QSizeF size(k * selection.width(), k * selection.height());
    return {bounds.x() + (bounds.width() - size.width()) / 2, bounds.y() + (bounds.height() - size.height()) / 2,
            size.width(), size.height()};
}

double contrastFactor(double value)
{
    // From -1 to 1 the factor runs from 0.25 to 4, passing 1 at 0.
    return value >= 0 ? 1 + 3 * value : 1 + 0.75 * value;
}

QImage adjust(const QImage &image, double skew, double exposure, double contrast)
{
    if (image.isNull())
        return {};
    QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const std::array<uchar, 256> table = toneTable(exposure, contrast);
    for (int y = 0; y < argb.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(argb.scanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb p = row[x];
            row[x] = qRgba(table[qRed(p)], table[qGreen(p)], table[qBlue(p)], qAlpha(p));
        }
    }
    // The source depth is restored last, since turning reads and writes 32-bit pixels.
    return inSourceDepth(image, turned(argb, 5 * skew));
}

QImage resample(const QImage &image, double ratio, Colour colour)
{
    if (image.isNull())
        return {};
    QImage scaled = image;
    // Any other ratio leaves the size alone, and only the colour conversion below applies.
    if (ratio > 0 && ratio < 1) {
        // At least one pixel a side remains: 1000 × 2 at 0.1 becomes 100 × 1.
        const QSize size(std::max(1, int(std::lround(image.width() * ratio))),
                         std::max(1, int(std::lround(image.height() * ratio))));
        // Smooth scaling needs more than one bit per pixel.
        const QImage source = isBilevel(image) ? image.convertToFormat(QImage::Format_Grayscale8) : image;
        // Used for colours and alpha alike, which gives both the same size, as alphaKept() needs.
        const auto smaller = [size](const QImage &pixels) {
            return pixels.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        };
        // Colours and alpha apart: scaled together, the colours under transparent pixels would turn
        // black, and readers smoothing the picture show them as a dark fringe.
        scaled = inSourceDepth(image, source.hasAlphaChannel() ? alphaKept(smaller(opaqueColours(source)), smaller(source))
                                                               : smaller(source));
    }
    switch (colour) {
    case Colour::Keep:
        return scaled;
    case Colour::Grey:
        // A 1-bit picture has no levels to convert and keeps its compact form.
        return isBilevel(scaled) ? scaled
                                 : alphaKept(RZImageRepHelpers::convertToGrayScale(opaqueColours(scaled)), scaled);
    case Colour::Mono:
    case Colour::MonoDithered:
        // A picture with an alpha channel comes back as 32-bit ARGB, since one bit per pixel has
        // no room for transparency.
        return alphaKept(RZImageRepHelpers::convertToBitmap(opaqueColours(scaled), colour == Colour::MonoDithered),
                         scaled);
    }
    return scaled;
}

QImage makeTransparent(const QImage &image, QPoint at, double tolerance)
{
    // A null image has an empty rectangle, so it ends here too.
    if (!image.rect().contains(at))
        return {};
    QImage rgba = RZImageRepHelpers::pixelRepresentation(image);
    // Read from the converted copy, where a pixel is four bytes starting with red, green and blue,
    // whatever the source's format.
    const uchar *picked = rgba.constScanLine(at.y()) + 4 * at.x();
    RZImageRepHelpers::makeColorTransparent(rgba, picked[0], picked[1], picked[2],
                                            float(std::clamp(tolerance, 0.0, 1.0) * 300));
    return rgba;
}

} // namespace ImageOps
