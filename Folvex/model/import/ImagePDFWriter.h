#pragma once

#include <QByteArray>
#include <QList>
#include <QSizeF>

class QImage;

// Writes a PDF document whose every page shows one image filling the page. Pixels are kept
// losslessly (Flate), and JPEG data that PDF can show as it is goes in unchanged, so an import
// never recompresses. Page sizes are exact to the thousandth of a point.
// Any thread; one writer per document.
class ImagePDFWriter
{
public:
    // Adds a page of `size` points showing `image`; an alpha channel becomes a soft mask.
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
};
