#include "images/ImageBitmaps.h"

#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include <QBPDFKit/images/QBPDFImage.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>

namespace {

// Wider or taller images are damage, not pictures.
constexpr double kMaximumSide = 1 << 20;

}

namespace qbpdf {

QImage imageWithQBPDFImage(const QBPDFImage &image)
{
    const auto xObject = image.xObject();
    const double width = image.pixelWidth();
    const double height = image.pixelHeight();
    if (!xObject || image.bitspercomponent() != 8 || width < 1 || height < 1 || width > kMaximumSide
        || height > kMaximumSide)
        return QImage();
    const QByteArray samples = xObject->decodedData()->data();
    const qsizetype samplesPerPixel = image.isGrayScale() ? 1 : 3;
    const qsizetype bytesPerRow = samplesPerPixel * qsizetype(width);
    if (bytesPerRow * qsizetype(height) > samples.size())
        return QImage();
    const QImage bitmap(reinterpret_cast<const uchar *>(samples.constData()), int(width), int(height), bytesPerRow,
                        image.isGrayScale() ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    return bitmap.copy();
}

} // namespace qbpdf
