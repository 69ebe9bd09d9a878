/*
 * Turns an image's decoded samples into a QImage; an image without an XObject or without decoded
 * data gives a null QImage, as unreadable samples do.
 */
#include "images/ImageBitmaps.h"

#include "images/SampleBitmap.h"

#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include <QBPDFKit/images/QBPDFImage.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>

namespace qbpdf {

QImage imageWithQBPDFImage(const QBPDFImage &image)
{
    const auto xObject = image.xObject();
    const auto decoded = xObject ? xObject->decodedData() : nullptr;
    if (!decoded)
        return QImage();
    return SampleBitmap::bitmap(xObject->dictionary(), decoded->data()).value_or(QImage());
}

} // namespace qbpdf
