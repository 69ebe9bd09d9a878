/*
 * Ties an image XObject to the place it takes on a page. The constructor reads size, depth, mask
 * and gray flags from the stream, and the laid rectangle starts at the pixel size until
 * applyTransform changes it; dpi() then compares the two. The graphics state is kept as a copy
 * whose CTM moves separately: applyTransform and applyTransformToCTMState do not do each other's
 * work.
 */
#include <QBPDFKit/images/QBPDFImage.h>

#include <QBPDFKit/graphics/NodeRef.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectBoolean.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>
#include <QBPDFKit/graphics/QBPDFGraphicsState.h>
#include <QBPDFKit/syntax/QBPDFUtilities.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>

#include <cmath>

namespace {

// DeviceGray or CalGray by name, or an ICC profile whose alternate space is DeviceGray.
bool isGrayColorSpace(const QBPDFObjectPtr &colorSpace)
{
    if (!colorSpace)
        return false;
    if (const auto name = colorSpace->asName())
        return name->stringValue() == QLatin1String("DeviceGray") || name->stringValue() == QLatin1String("CalGray");
    if (colorSpace->objectType() != QBPDFObjectTypeArray)
        return false;
    const auto array = std::static_pointer_cast<QBPDFObjectArray>(colorSpace);
    // The count is tested first so that object(1) below exists. Other array families, such as
    // Indexed or Separation, end here as not gray whatever their base.
    if (array->count() < 2 || QBPDFStringValueOf(array->object(0)) != QLatin1String("ICCBased"))
        return false;
    const auto element = array->object(1);
    const auto profile = element ? element->asStream() : nullptr;
    const auto alternate = profile ? profile->nameFor(QStringLiteral("Alternate")) : nullptr;
    return alternate && alternate->stringValue() == QLatin1String("DeviceGray");
}

}

std::shared_ptr<QBPDFImage> QBPDFImage::imageWithXObject(const std::shared_ptr<QBPDFObjectStream> &xObject)
{
    return std::make_shared<QBPDFImage>(xObject);
}

QBPDFImage::QBPDFImage(const std::shared_ptr<QBPDFObjectStream> &xObject) : m_xObject(xObject)
{
    if (!xObject)
        return;
    if (const auto url = xObject->stringFor(QStringLiteral("FolvexURL")))
        m_urlString = url;
    m_pixelHeight = m_height = xObject->numberFor(QStringLiteral("Height")).value_or(0);
    m_pixelWidth = m_width = xObject->numberFor(QStringLiteral("Width")).value_or(0);
    // A negative entry such as -8 is raised to 0 first, since converting it to an unsigned integer
    // would be undefined.
    m_bitsPerComponent = quint64(std::max(0.0, xObject->numberFor(QStringLiteral("BitsPerComponent")).value_or(0)));
    m_length = quint64(std::max(0.0, xObject->numberFor(QStringLiteral("Length")).value_or(0)));
    m_isImageMask = xObject->booleanFor(QStringLiteral("ImageMask")).value_or(false);
    m_isGrayScale = isGrayColorSpace(xObject->object(QStringLiteral("ColorSpace")));
}

// Takes the root mean square of both directions and rounds it. An image of 600 x 600 pixels laid
// over 144 x 144 points covers 2 inches each way, so the result is 300.
qint64 QBPDFImage::dpi() const
{
    const double horizontal = pixelWidth() / (m_width / 72.0);
    const double vertical = pixelHeight() / (m_height / 72.0);
    const double resolution = std::sqrt((horizontal * horizontal + vertical * vertical) / 2.0) + 0.5;
    // A laid side of zero gives infinity or NaN, which has no defined integer value, so the answer
    // is 0.
    return std::isfinite(resolution) ? qint64(resolution) : 0;
}

bool QBPDFImage::hasBeenBlankedOut() const
{
    // The flag serves the object that did the blanking, whose m_xObject is still the original
    // stream; the key serves an object built from the blank stream.
    return m_blankedOut || (m_xObject && m_xObject->dictionaryValue().contains(QStringLiteral("FolvexBlank")));
}

void QBPDFImage::applyTransform(const QTransform &transform)
{
    // The result is a bounding box, so calls add up: a 100 x 100 box turned twice by 45 degrees
    // grows to about 141 and then 200, while one turn by 90 degrees keeps 100.
    const QRectF placed = transform.mapRect(QRectF(m_x, m_y, m_width, m_height).normalized());
    m_x = placed.x();
    m_y = placed.y();
    m_width = placed.width();
    m_height = placed.height();
}

void QBPDFImage::setGstate(const std::shared_ptr<QBPDFGraphicsState> &gstate)
{
    // Copied so that later CTM changes here do not reach the caller's state.
    m_gstate = gstate ? std::make_shared<QBPDFGraphicsState>(*gstate) : nullptr;
}

void QBPDFImage::applyTransformToCTMState(const QTransform &transform)
{
    // Qt applies the left factor first, so the new transform acts on the result of the old CTM.
    if (m_gstate)
        m_gstate->setCTM(m_gstate->CTM() * transform);
}

QVariantMap QBPDFImage::jpegQuartzFilterWithQuality(int quality)
{
    // Maps 50 to 0, 75 to 0.5 and 100 to 1; values below 50 come out negative.
    const QVariantMap imageSettings = {{QStringLiteral("ImageCompression"), QStringLiteral("ImageJPEGCompress")},
                                       {QStringLiteral("Compression Quality"), (quality - 50) / 50.0}};
    return {
        {QStringLiteral("Domains"), QVariantMap{{QStringLiteral("Applications"), 1}, {QStringLiteral("Printing"), 1}}},
        {QStringLiteral("FilterData"),
         QVariantMap{{QStringLiteral("ColorSettings"), QVariantMap{{QStringLiteral("ImageSettings"), imageSettings}}}}},
        {QStringLiteral("FilterType"), 1},
        {QStringLiteral("Name"), QStringLiteral("JPEG compressed save")},
    };
}

QString QBPDFImage::description() const
{
    // One arg() call fills all places in a single pass, so a percent sign in the XObject's own
    // description is not taken for a place marker.
    return QStringLiteral("<QBPDFImage 0x%1>  x: %2 y: %3 width: %4 height: %5  xObject:%6 bpc: %7 grayscale: %8")
        .arg(QString::number(quintptr(this), 16), QString::number(m_x, 'f', 1), QString::number(m_y, 'f', 1),
             QString::number(m_width, 'f', 1), QString::number(m_height, 'f', 1),
             m_xObject ? m_xObject->description() : QStringLiteral("(null)"), QString::number(m_bitsPerComponent),
             QString::number(int(m_isGrayScale)));
}
