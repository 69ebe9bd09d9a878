#pragma once

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <optional>

class QImage;

// Writes a PDF document whose every page shows one image filling the page, or, with a fixed page
// size, centred on it and scaled down to fit (never up). Pixels are kept losslessly (Flate), and
// JPEG data that PDF can show as it is goes in unchanged, so an import never recompresses. Page
// sizes are exact to the thousandth of a point.
// Any thread; one writer per document.
class ImagePDFWriter
{
public:
    // Every later page this size; none: each page the size of its image.
    void setPageSize(const std::optional<QSizeF> &pageSize) { m_pageSize = pageSize; }
    // The rectangle an image of `size` points takes on a page of `page` points: centred, and
    // scaled down to fit when it does not.
    static QRectF placement(const QSizeF &size, const QSizeF &page);

    // Adds a page showing `image` at `size` points; an alpha channel becomes a soft mask.
    void addPage(const QImage &image, const QSizeF &size);
    // Adds a page showing JPEG data of `components` (1 or 3) 8-bit samples per pixel.
    void addJPEGPage(const QByteArray &jpegData, const QSize &pixels, int components, const QSizeF &size);
    // The finished document.
    QByteArray finish();

private:
    int beginObject();
    void endObject();
    void writeStream(const QByteArray &dictionaryEntries, const QByteArray &data);
    int writeImage(const QByteArray &entries, const QByteArray &data);
    void writePage(int imageNumber, const QSizeF &size);

    QByteArray m_output = QByteArrayLiteral("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    QList<qsizetype> m_offsets{0, 0}; // by object number - 1; the catalog's and the page list's come last
    QList<int> m_pageNumbers;
    std::optional<QSizeF> m_pageSize;
};
