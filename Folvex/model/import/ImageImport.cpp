#include "model/import/ImageImport.h"

#include "model/import/ImagePDFWriter.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <cmath>

namespace {

constexpr double pointsPerInch = 72.0;
constexpr double metresPerInch = 0.0254;

bool fitsTheLimit(const QSize &pixels)
{
    return pixels.width() <= ImageImport::maximumPixelsPerSide && pixels.height() <= ImageImport::maximumPixelsPerSide;
}

// Qt gives an image whose file states no resolution the screen's default; such an image is
// taken at 72 ppi, one pixel a point. Qt keeps resolutions in whole dots per metre, rounded or
// cut, so a resolution within a dot per metre of whole pixels per inch (72 ppi is 2834.6) is
// that.
double pixelsPerPoint(int dotsPerMeter)
{
    static const int unstatedDotsPerMeter = QImage(1, 1, QImage::Format_Mono).dotsPerMeterX();
    if (dotsPerMeter <= 0 || dotsPerMeter == unstatedDotsPerMeter)
        return 1.0;
    const double pixelsPerInch = dotsPerMeter * metresPerInch;
    const double wholePixelsPerInch = std::round(pixelsPerInch);
    const bool whole = std::abs(pixelsPerInch - wholePixelsPerInch) <= metresPerInch;
    return (whole ? wholePixelsPerInch : pixelsPerInch) / pointsPerInch;
}

QSizeF sizeInPoints(const QImage &image)
{
    return {image.width() / pixelsPerPoint(image.dotsPerMeterX()),
            image.height() / pixelsPerPoint(image.dotsPerMeterY())};
}

// The number of 8-bit colour components of JPEG data that PDF can show as it is (Huffman-coded
// baseline or progressive, one or three components), else 0.
int showableJPEGComponents(const QByteArray &data)
{
    const auto byteAt = [&data](qsizetype position) { return quint8(data.at(position)); };
    if (!data.startsWith("\xFF\xD8"))
        return 0;
    qsizetype position = 2;
    while (position + 4 <= data.size() && byteAt(position) == 0xFF) {
        const quint8 marker = byteAt(position + 1);
        if (marker == 0xFF) { // fill byte
            ++position;
            continue;
        }
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            if (position + 10 > data.size() || marker > 0xC2 || byteAt(position + 4) != 8)
                return 0;
            const int components = byteAt(position + 9);
            return components == 1 || components == 3 ? components : 0;
        }
        const int length = byteAt(position + 2) << 8 | byteAt(position + 3);
        if (length < 2)
            return 0;
        position += 2 + length;
    }
    return 0;
}

// The image at `index` of the reader, or a null image when it does not decode or is too large.
// The size is checked before decoding where the format tells it; such an image may then use
// more memory than Qt's own allocation limit (128 MB, less than an A4 colour scan at 600 ppi needs),
// which is set to a gigabyte while it is read, so that a small file announcing a huge image
// still cannot take all memory. Images of unknown size keep Qt's limit.
QImage readImage(QImageReader &reader, int index)
{
    if (index > 0 && !reader.jumpToImage(index))
        return {};
    const QSize announced = reader.size();
    if (!fitsTheLimit(announced))
        return {};
    const int qtLimit = QImageReader::allocationLimit();
    if (announced.isValid())
        QImageReader::setAllocationLimit(ImageImport::decodingLimitInMegabytes);
    const QImage image = reader.read();
    QImageReader::setAllocationLimit(qtLimit);
    return fitsTheLimit(image.size()) ? image : QImage();
}

} // namespace

ImportResult ImageImport::makePDFDataFromImage(const QByteArray &data, const std::optional<QSizeF> &pageSize)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return ImportResult::failure(unreadableImageMessage);
    // Only TIFF directories are pages; the frames of an animation are one picture.
    const bool pagedFormat = reader.format() == "tiff";
    const int imageCount = pagedFormat ? std::max(1, reader.imageCount()) : 1;
    const int jpegComponents = reader.format() == "jpeg" && reader.transformation() == QImageIOHandler::TransformationNone
        ? showableJPEGComponents(data)
        : 0;

    ImagePDFWriter writer;
    writer.setPageSize(pageSize);
    for (int index = 0; index < imageCount; ++index) {
        // Decoded also when the JPEG data goes in as it is: that proves the data and gives the
        // resolution.
        const QImage image = readImage(reader, index);
        if (image.isNull())
            return ImportResult::failure(unreadableImageMessage);
        if (jpegComponents != 0)
            writer.addJPEGPage(data, image.size(), jpegComponents, sizeInPoints(image));
        else
            writer.addPage(image, sizeInPoints(image));
    }
    return ImportResult::success(writer.finish());
}
