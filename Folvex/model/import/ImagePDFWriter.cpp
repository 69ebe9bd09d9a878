/*
 * Builds a PDF file by appending to one byte buffer. Each added picture writes its image objects,
 * a contents stream that draws it and a page object; finish() then writes the catalog, the page
 * tree, the cross-reference table and the trailer. m_offsets holds each object's byte position,
 * object n at entry n - 1, so text already written must not move. Call finish() once, after the
 * last page: it gives the buffer away.
 */
#include "model/import/ImagePDFWriter.h"

#include <QBPDFKit/syntax/QBPDFUtilities.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Objects 1 and 2 are written last, when the page list is known.
constexpr int catalogNumber = 1;
constexpr int pagesNumber = 2;

// Callers cast an int to qint64 because a plain int would fit this overload and the double one
// equally well, and not compile.
QByteArray number(qint64 value) { return qbpdf::integerBytes(value); }
// Rounded to thousandths of a point: 595.27559 becomes 595.276.
QByteArray number(double value) { return qbpdf::trimmedFloatBytes(std::round(value * 1000) / 1000); }
QByteArray reference(int objectNumber) { return number(qint64(objectNumber)) + " 0 R"; }

// A zlib stream, as FlateDecode reads it (qCompress puts the length in front).
QByteArray flate(const QByteArray &data) { return qCompress(data).mid(4); }

// The rows of `image` without the padding that QImage adds to each; the image's own bytes when
// its rows have none (the image must then outlive the result).
QByteArray packedRows(const QImage &image, int bytesPerPixel)
{
    const qsizetype rowLength = qsizetype(image.width()) * bytesPerPixel;
    // QImage pads rows to four bytes: an RGB888 row 4 pixels wide has 12 bytes and can be
    // borrowed, one 5 wide has 15, padded to 16, and is copied below.
    if (image.bytesPerLine() == rowLength)
        return QByteArray::fromRawData(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes());
    QByteArray rows;
    rows.reserve(rowLength * image.height());
    for (int y = 0; y < image.height(); ++y)
        rows.append(reinterpret_cast<const char *>(image.constScanLine(y)), rowLength);
    return rows;
}

// The alpha channel as compressed grey samples, or nothing when every pixel is opaque.
QByteArray compressedAlpha(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return {};
    const QImage alpha = image.convertToFormat(QImage::Format_Alpha8);
    const QByteArray samples = packedRows(alpha, 1);
    // flate() makes its own copy, so the result does not depend on the local `alpha`, whose bytes
    // `samples` may borrow.
    return samples.count(char(0xFF)) == samples.size() ? QByteArray() : flate(samples);
}

QByteArray imageEntries(const QSize &pixels, const QByteArray &colorSpace, const QByteArray &filter)
{
    return "/Type /XObject /Subtype /Image /Width " + number(qint64(pixels.width())) + " /Height "
        + number(qint64(pixels.height())) + " /ColorSpace /" + colorSpace + " /BitsPerComponent 8 /Filter /"
        + filter;
}

} // namespace

int ImagePDFWriter::beginObject()
{
    // Must run before the object's first byte is written, as it records the position. The number
    // is the new count, so m_offsets needs two entries in place for objects 1 and 2 before the
    // first call, which then returns 3.
    m_offsets.append(m_output.size());
    const int objectNumber = int(m_offsets.size());
    m_output += number(qint64(objectNumber)) + " 0 obj\n";
    return objectNumber;
}

void ImagePDFWriter::endObject() { m_output += "\nendobj\n"; }

void ImagePDFWriter::writeStream(const QByteArray &dictionaryEntries, const QByteArray &data)
{
    // The length counts the data alone, without the line break before "endstream".
    m_output += "<< " + dictionaryEntries + " /Length " + number(qint64(data.size())) + " >>\nstream\n";
    m_output += data;
    m_output += "\nendstream";
}

int ImagePDFWriter::writeImage(const QByteArray &entries, const QByteArray &data)
{
    const int objectNumber = beginObject();
    writeStream(entries, data);
    endObject();
    return objectNumber;
}

void ImagePDFWriter::addPage(const QImage &image, const QSizeF &size)
{
    // Colours not multiplied by their alpha, as a soft mask wants them.
    const QImage straight = image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_ARGB32) : image;
    // Judged by the pixels: a colour picture that holds only greys is stored with one byte per
    // pixel instead of three.
    const bool grey = straight.isGrayscale();
    const QImage samples = straight.convertToFormat(grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    QByteArray entries = imageEntries(image.size(), grey ? "DeviceGray" : "DeviceRGB", "FlateDecode");
    const QByteArray alpha = compressedAlpha(straight);
    // The mask is written out in full before the image object begins, since objects cannot nest. A
    // first page with transparency gets mask 3, image 4, contents 5 and page 6; an opaque one
    // starts with image 3.
    if (!alpha.isEmpty())
        entries += " /SMask " + reference(writeImage(imageEntries(image.size(), "DeviceGray", "FlateDecode"), alpha));
    writePage(writeImage(entries, flate(packedRows(samples, grey ? 1 : 3))), size);
}

void ImagePDFWriter::addJPEGPage(const QByteArray &jpegData, const QSize &pixels, int components, const QSizeF &size)
{
    // The JPEG bytes go in unchanged, so `pixels` and `components` must match what they hold; any
    // count but 1 is declared as RGB.
    writePage(writeImage(imageEntries(pixels, components == 1 ? "DeviceGray" : "DeviceRGB", "DCTDecode"), jpegData),
              size);
}

QRectF ImagePDFWriter::placement(const QSizeF &size, const QSizeF &page)
{
    const double widthRatio = page.width() / size.width();
    const double heightRatio = page.height() / size.height();
    // The smaller ratio makes both sides fit, and a picture that already fits is not enlarged. At
    // 1200 × 800 on a 600 × 800 page the ratios are 0.5 and 1, giving 600 × 400 placed at (0,
    // 200).
    const double scale = widthRatio >= 1 && heightRatio >= 1 ? 1.0 : std::min(widthRatio, heightRatio);
    const QSizeF shown = size * scale;
    return {QPointF((page.width() - shown.width()) * 0.5, (page.height() - shown.height()) * 0.5), shown};
}

void ImagePDFWriter::writePage(int imageNumber, const QSizeF &size)
{
    const QSizeF page = m_pageSize.value_or(size);
    const QRectF image = m_pageSize ? placement(size, page) : QRectF(QPointF(), size);
    const int contentsNumber = beginObject();
    // PDF draws an image in a unit square, so the matrix carries its size and position; q and Q
    // keep that change to this drawing.
    writeStream({}, "q " + number(image.width()) + " 0 0 " + number(image.height()) + ' ' + number(image.x()) + ' '
                        + number(image.y()) + " cm /Im0 Do Q");
    endObject();
    m_pageNumbers.append(beginObject());
    // Names the page tree as parent before it exists, which works because its number is fixed.
    m_output += "<< /Type /Page /Parent " + reference(pagesNumber) + " /MediaBox [0 0 " + number(page.width()) + ' '
        + number(page.height()) + "] /Resources << /XObject << /Im0 " + reference(imageNumber) + " >> >> /Contents "
        + reference(contentsNumber) + " >>";
    endObject();
}

QByteArray ImagePDFWriter::finish()
{
    QByteArray kids;
    for (const int pageNumber : std::as_const(m_pageNumbers))
        kids += reference(pageNumber) + ' ';
    // Objects 1 and 2 bypass beginObject(), which would give them the next free numbers, and fill
    // their reserved entries instead.
    m_offsets[catalogNumber - 1] = m_output.size();
    m_output += number(qint64(catalogNumber)) + " 0 obj\n<< /Type /Catalog /Pages " + reference(pagesNumber) + " >>";
    endObject();
    m_offsets[pagesNumber - 1] = m_output.size();
    m_output += number(qint64(pagesNumber)) + " 0 obj\n<< /Type /Pages /Kids [" + kids.trimmed() + "] /Count "
        + number(qint64(m_pageNumbers.size())) + " >>";
    endObject();

    // Taken before "xref" is written, because startxref has to point at that word.
    const qsizetype xrefOffset = m_output.size();
    // One more than the objects, for entry 0, the head of the free list.
    m_output += "xref\n0 " + number(qint64(m_offsets.size() + 1)) + "\n0000000000 65535 f \n";
    // Each entry must be exactly 20 bytes, hence the padding and the space before the line break:
    // offset 15 is written as 0000000015.
    for (const qsizetype offset : std::as_const(m_offsets))
        m_output += number(qint64(offset)).rightJustified(10, '0') + " 00000 n \n";
    m_output += "trailer\n<< /Size " + number(qint64(m_offsets.size() + 1)) + " /Root " + reference(catalogNumber)
        + " >>\nstartxref\n" + number(qint64(xrefOffset)) + "\n%%EOF\n";
    return std::exchange(m_output, {});
}
