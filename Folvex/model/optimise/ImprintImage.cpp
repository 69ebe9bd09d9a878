#include "model/optimise/ImprintImage.h"

#include "model/imprints/RZPDFImprint.h"
#include "model/imprints/RZPDFProxyImageImprint.h"

#include <QBPDFKit/document/QBPDFDocument.h>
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

} // namespace ImprintImage
