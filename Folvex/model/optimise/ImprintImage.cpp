#include "model/optimise/ImprintImage.h"

#include "model/images/ImageOps.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/imprints/RZPDFProxyImageImprint.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/graphics/QBPDFGraphicsState.h>
#include <QBPDFKit/images/QBPDFImage.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/page/QBPDFImprint.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Far beyond real scans; larger images are left alone rather than decoded.
constexpr qint64 kMostPixels = qint64(1) << 28;

// The number of components of a colour space whose samples are plain levels (gray, RGB or an
// ICC profile of one or three); none for every other kind.
std::optional<int> plainComponents(const QBPDFObjectPtr &colorSpace)
{
    const auto array = colorSpace ? colorSpace->asArray() : nullptr;
    const QBPDFArrayList elements = array ? array->arrayValue() : QBPDFArrayList();
    const auto family = array ? (elements.isEmpty() ? nullptr : elements.first()->asName())
                              : (colorSpace ? colorSpace->asName() : nullptr);
    const QString name = family ? family->stringValue() : QString();
    if (name == u"DeviceGray"_s || name == u"CalGray"_s)
        return 1;
    if (name == u"DeviceRGB"_s || name == u"CalRGB"_s)
        return 3;
    if (name == u"ICCBased"_s && elements.size() > 1) {
        const auto profile = elements.at(1)->asStream();
        const std::optional<qint64> count = profile ? profile->integerFor(u"N"_s) : std::nullopt;
        if (count == 1 || count == 3)
            return int(*count);
    }
    return std::nullopt;
}

// The stored samples as a bitmap: 8-bit gray or RGB, or one bit (index 0 black) for one-bit
// images and masks; null for any other kind or data too short for the image.
QImage rawSamples(const QBPDFImage &image, qint64 width, qint64 height)
{
    const QBPDFObjectStream &stream = *image.xObject();
    const std::optional<qint64> bits = stream.integerFor(u"BitsPerComponent"_s);
    const bool mask = stream.booleanFor(u"ImageMask"_s).value_or(false);
    const std::optional<int> components = mask ? std::optional(1) : plainComponents(stream.object(u"ColorSpace"_s));
    const bool oneBit = (mask || bits == 1) && components == 1;
    if (!components || !(oneBit || bits == 8))
        return {};
    const std::optional<QByteArray> samples = image.samples();
    const QByteArray data = samples.value_or(QByteArray());
    const qint64 rowBytes = oneBit ? (width + 7) / 8 : width * *components;
    if (data.size() < rowBytes * height)
        return {};
    const QImage::Format format = oneBit ? QImage::Format_Mono
                                         : (*components == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    QImage bitmap(int(width), int(height), format);
    if (oneBit)
        bitmap.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    for (qint64 y = 0; y < height; ++y)
        std::memcpy(bitmap.scanLine(int(y)), data.constData() + y * rowBytes, size_t(rowBytes));
    return bitmap;
}

// The image as drawn, over white without its masks, one pixel per sample.
QImage drawnSamples(const QBPDFImage &image, qint64 width, qint64 height)
{
    const auto copy = std::dynamic_pointer_cast<QBPDFObjectStream>(image.xObject()->copy());
    if (!copy)
        return {};
    copy->setObject(u"SMask"_s, nullptr);
    copy->setObject(u"Mask"_s, nullptr);
    const QImage drawn = QBPDFImage::imageWithXObject(copy)->debugQuickLookObject();
    if (drawn.width() != width || drawn.height() != height)
        return {};
    return drawn.convertToFormat(image.isGrayScale() ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
}

// The levels of a mask stream as 8-bit grey, 255 where its samples are at their top.
QImage maskLevels(const std::shared_ptr<QBPDFObjectStream> &stream)
{
    const auto mask = stream ? QBPDFImage::imageWithXObject(stream) : nullptr;
    if (!mask)
        return {};
    const ImprintImage::Bitmap levels = ImprintImage::bitmap(*mask);
    QImage grey = levels.image.convertToFormat(QImage::Format_Grayscale8);
    // Drawn levels have their Decode applied already; stored ones not.
    const auto decode = stream->arrayFor(u"Decode"_s);
    const auto first = decode && decode->count() > 0 ? decode->object(0) : nullptr;
    if (levels.rawSamples && first && first->asNumber().value_or(0) > 0)
        grey.invertPixels();
    return grey;
}

// Transparent where every component of a pixel's stored samples lies within `ranges`, a
// colour-key mask's minimum and maximum for each component.
QImage colourKeyAlpha(const QBPDFImage &image, const QBPDFObjectArray &ranges)
{
    const QImage samples = ImprintImage::bitmap(image, true).image;
    const int components = samples.format() == QImage::Format_RGB888 ? 3 : 1;
    if (samples.isNull() || ranges.count() < 2 * components)
        return {};
    const auto number = [&ranges](qsizetype i) {
        const auto value = ranges.object(i);
        return value ? value->asNumber().value_or(-1) : -1;
    };
    std::vector<std::pair<double, double>> within;
    for (int c = 0; c < components; ++c)
        within.emplace_back(number(2 * c), number(2 * c + 1));
    const auto sampleAt = [&samples, components](int x, int y, int c) {
        if (samples.depth() == 1)
            return samples.pixelIndex(x, y);
        return int(samples.constScanLine(y)[x * components + c]);
    };
    QImage alpha(samples.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < samples.height(); ++y) {
        uchar *row = alpha.scanLine(y);
        for (int x = 0; x < samples.width(); ++x) {
            bool keyed = true;
            for (int c = 0; c < components && keyed; ++c)
                keyed = sampleAt(x, y, c) >= within[c].first && sampleAt(x, y, c) <= within[c].second;
            row[x] = keyed ? 0 : 255;
        }
    }
    return alpha;
}

// How opaque the image is drawn, as 8-bit grey (255 opaque) at its mask's own resolution: its
// soft mask, its stencil mask or its colour-key mask. Null when it has none or the mask cannot be
// read.
QImage alpha(const QBPDFImage &image)
{
    const auto stream = image.xObject();
    if (!stream)
        return {};
    if (const auto soft = stream->streamFor(u"SMask"_s))
        return maskLevels(soft);
    if (const auto ranges = stream->arrayFor(u"Mask"_s))
        return colourKeyAlpha(image, *ranges);
    // A stencil mask paints where its samples are 0.
    QImage levels = maskLevels(stream->streamFor(u"Mask"_s));
    levels.invertPixels();
    return levels;
}

// The page's one image when it fills the page, drawn upright, turned by a quarter or half turn
// or flipped.
std::shared_ptr<QBPDFImage> fillingImage(QBPDFDocument &document)
{
    const auto page = document.pageCount() == 1 ? document.pageAtIndex(0) : nullptr;
    const auto images = page ? page->images() : QList<std::shared_ptr<QBPDFImage>>();
    const auto image = images.size() == 1 ? images.first() : nullptr;
    const auto state = image ? image->gstate() : nullptr;
    if (!state)
        return nullptr;
    const QTransform &ctm = state->CTM();
    const QRectF drawn(image->x(), image->y(), image->width(), image->height());
    const QRectF area = page->visibleArea();
    const bool square = (ctm.m12() == 0 && ctm.m21() == 0 && ctm.m11() != 0 && ctm.m22() != 0)
                     || (ctm.m11() == 0 && ctm.m22() == 0 && ctm.m12() != 0 && ctm.m21() != 0);
    const bool fills = std::abs(drawn.left() - area.left()) < 0.5 && std::abs(drawn.top() - area.top()) < 0.5 &&
                       std::abs(drawn.width() - area.width()) < 0.5 && std::abs(drawn.height() - area.height()) < 0.5;
    return square && fills ? image : nullptr;
}

// The samples (rows from the top of the image) as the CTM lays them on the page, rows from the
// top of the page: exact quarter turns and flips, no pixel blended.
QImage asDrawn(const QImage &samples, const QTransform &ctm)
{
    // Sample columns run along the image's x axis, rows down its y axis; page rows run down.
    if (ctm.m12() == 0 && ctm.m21() == 0)
        return samples.mirrored(ctm.m11() < 0, ctm.m22() < 0);
    return samples.transformed(QTransform().rotate(90)).mirrored(ctm.m21() < 0, ctm.m12() > 0);
}

bool hasMask(const QBPDFImage &image)
{
    const auto stream = image.xObject();
    return stream && (stream->object(u"SMask"_s) || stream->object(u"Mask"_s));
}

} // namespace

namespace ImprintImage {

std::shared_ptr<QBPDFImage> pdfImage(const RZPDFImprint &imprint)
{
    if (const auto *proxy = dynamic_cast<const RZPDFProxyImageImprint *>(&imprint))
        return proxy->pdfImage();
    const auto pdfImprint = imprint.pdfImprint();
    const auto document = pdfImprint ? pdfImprint->document() : nullptr;
    const auto page = document && document->pageCount() > 0 ? document->pageAtIndex(0) : nullptr;
    const auto images = page ? page->images() : QList<std::shared_ptr<QBPDFImage>>();
    return images.isEmpty() ? nullptr : images.first();
}

qint64 dpi(const RZPDFImprint &imprint)
{
    const auto image = pdfImage(imprint);
    if (!image || !image->hasPixels())
        return -1;
    const auto *proxy = dynamic_cast<const RZPDFProxyImageImprint *>(&imprint);
    const QSizeF box = proxy ? QSizeF(image->width(), image->height()) : imprint.geometry().bounds().size();
    const float across = float(image->pixelWidth()) / float(box.width() / 72);
    const float up = float(image->pixelHeight()) / float(box.height() / 72);
    const float resolution = std::sqrt(across * across + up * up) / std::sqrt(2.0f) + 0.5f;
    return std::isfinite(resolution) && resolution > 0 ? qint64(resolution) : -1;
}

Bitmap bitmap(const QBPDFImage &image, bool storedOnly)
{
    const auto stream = image.xObject();
    if (!stream || image.isInline() || !image.hasPixels())
        return {};
    const auto width = qint64(image.pixelWidth());
    const auto height = qint64(image.pixelHeight());
    if (width > kMostPixels / height)
        return {};
    if (QImage raw = rawSamples(image, width, height); !raw.isNull())
        return {raw, true};
    return {storedOnly ? QImage() : drawnSamples(image, width, height), false};
}

QImage maskedPixels(QBPDFDocument &pictureDocument, qint64 budget)
{
    const auto image = fillingImage(pictureDocument);
    if (!image || !image->hasPixels() || image->pixelWidth() * image->pixelHeight() > double(budget))
        return {};
    const QImage opacity = alpha(*image);
    if (opacity.isNull())
        return {};
    // Stored gray or RGB levels are the colours exactly; drawing them again would blur them a little.
    const Bitmap samples = bitmap(*image);
    const bool exact = samples.rawSamples && samples.image.depth() > 1 && !image->xObject()->arrayFor(u"Decode"_s);
    const QImage colours =
        exact ? samples.image : drawnSamples(*image, qint64(image->pixelWidth()), qint64(image->pixelHeight()));
    const QImage masked = ImageOps::withAlpha(colours, opacity);
    return masked.isNull() ? masked : asDrawn(masked, image->gstate()->CTM());
}

std::function<QImage()> maskedPixelsReading(const RZPDFImprint &picture, qint64 budget)
{
    const auto engine = picture.pdfImprint();
    const auto document = engine ? engine->document() : nullptr;
    const auto image = document ? fillingImage(*document) : nullptr;
    const QBPDFSharedBytes bytes = image && hasMask(*image) ? document->dataRepresentation() : nullptr;
    if (!bytes)
        return {};
    return [bytes, budget] {
        // The picture's one-page document read again from its bytes: this thread's alone.
        const auto own = QBPDFDocument::initWithData(*bytes);
        return own ? maskedPixels(*own, budget) : QImage();
    };
}

} // namespace ImprintImage
