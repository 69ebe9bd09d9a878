/*
 * Gathers object bodies in a map sorted by number and writes them out as a complete PDF, and holds
 * the small formatters that build the text of those bodies. Callers store the objects a page needs
 * first; finish then adds the content stream, page, page tree and catalog above them and derives
 * the cross-reference table from the byte offsets it notes while writing. Those four objects stay
 * in the map, so an instance serves for one file. Drawing with a QPainter takes a separate path
 * through QPdfWriter and does not touch the map.
 */
#include "model/imprints/RZOnePagePDF.h"

#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QBuffer>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include <charconv>
#include <cmath>

using namespace Qt::StringLiterals;

void RZOnePagePDF::setObject(quint32 number, const QByteArray &body, quint16 generation)
{
    // A second body under the same number replaces the first.
    m_objects.insert(number, Body{generation, body});
}

QByteArray RZOnePagePDF::finish(QSizeF pageSize, const QByteArray &content, const QByteArray &resources)
{
    // Numbers come from the highest key in the map, so the content must be stored before the
    // page's number is asked for. With 7 as the highest number so far, the content gets 8, the
    // page 9, the page tree 10 and the catalog 11.
    const quint32 contentNumber = nextNumber();
    setObject(contentNumber, stream("/Filter /FlateDecode", deflate(content)));
    const quint32 pageNumber = nextNumber();
    const quint32 pagesNumber = pageNumber + 1;
    const quint32 catalogNumber = pageNumber + 2;
    setObject(pageNumber, "<< /Type /Page /Parent " + QByteArray::number(pagesNumber) + " 0 R /MediaBox "
                              + rectangle(QRectF(QPointF(0, 0), pageSize)) + " /Resources " + resources
                              + " /Contents " + QByteArray::number(contentNumber) + " 0 R >>");
    setObject(pagesNumber, "<< /Type /Pages /Kids [" + QByteArray::number(pageNumber) + " 0 R] /Count 1 >>");
    setObject(catalogNumber, "<< /Type /Catalog /Pages " + QByteArray::number(pagesNumber) + " 0 R >>");

    // The second line is a comment of four bytes above 127, which marks the file as binary for
    // programs that would otherwise treat it as text.
    QByteArray file("%PDF-1.6\n%\xE2\xE3\xCF\xD3\n");
    QMap<quint32, qsizetype> offsets;
    for (auto it = m_objects.cbegin(); it != m_objects.cend(); ++it) {
        // Taken before the object's first byte is appended: the table needs the offset of its
        // number, counted from the start of the file.
        offsets.insert(it.key(), file.size());
        file += QByteArray::number(it.key()) + ' ' + QByteArray::number(it->generation) + " obj\n" + it->text
            + "\nendobj\n";
    }
    const qsizetype xref = file.size();
    const quint32 size = catalogNumber + 1;
    // Each table entry must be exactly 20 bytes long, line end included, because readers reach
    // entry n by multiplication. Entry 0 is the head of the free list.
    file += "xref\n0 " + QByteArray::number(size) + "\n0000000000 65535 f\r\n";
    for (quint32 n = 1; n < size; ++n) {
        const auto offset = offsets.constFind(n);
        if (offset == offsets.cend())
            file += "0000000000 00001 f\r\n";
        else
            file += QByteArray::number(*offset).rightJustified(10, '0') + ' '
                + QByteArray::number(m_objects.value(n).generation).rightJustified(5, '0') + " n\r\n";
    }
    file += "trailer\n<< /Size " + QByteArray::number(size) + " /Root " + QByteArray::number(catalogNumber)
        + " 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return file;
}

QByteArray RZOnePagePDF::number(double value)
{
    if (!std::isfinite(value))
        value = 0;
    // Rounding comes first so that a tiny negative value such as -0.0000001 becomes zero; the
    // comparison below then swaps negative zero for plain 0, and "-0" is not written.
    const double rounded = std::round(value * 1e6) / 1e6;
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, rounded == 0 ? 0.0 : rounded,
                                      std::chars_format::fixed, 6);
    QByteArray text(buffer, result.ptr - buffer);
    // Six decimals are always written, so there is a point to stop at and whole digits survive:
    // 100 goes from "100.000000" to "100." and then "100".
    while (text.endsWith('0'))
        text.chop(1);
    if (text.endsWith('.'))
        text.chop(1);
    return text;
}

QByteArray RZOnePagePDF::rectangle(const QRectF &rect)
{
    // Two corners, not a corner and a size: a rectangle at (10, 20) of 30 x 40 gives [10 20 40
    // 60].
    return '[' + number(rect.left()) + ' ' + number(rect.top()) + ' ' + number(rect.right()) + ' '
        + number(rect.bottom()) + ']';
}

QByteArray RZOnePagePDF::concatenation(const QTransform &m)
{
    return number(m.m11()) + ' ' + number(m.m12()) + ' ' + number(m.m21()) + ' ' + number(m.m22()) + ' '
        + number(m.dx()) + ' ' + number(m.dy()) + " cm";
}

QByteArray RZOnePagePDF::stream(const QByteArray &dictionaryEntries, const QByteArray &data)
{
    // The length counts the data as passed in, so it must already be encoded as the entries'
    // /Filter says. The line end before "endstream" is not part of it.
    return "<< " + dictionaryEntries + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data
        + "\nendstream";
}

QByteArray RZOnePagePDF::deflate(const QByteArray &data)
{
    // qCompress puts the plain length in front of the zlib stream.
    return qCompress(data, 6).mid(4);
}

namespace {

QByteArray decoded(const std::shared_ptr<QBPDFObjectStream> &stream)
{
    const auto data = stream ? stream->decodedData() : nullptr;
    return data ? data->data() : QByteArray();
}

} // namespace

QByteArray RZOnePagePDF::pageContent(const QBPDFPage &page)
{
    const auto &dictionary = page.pageDictionary();
    if (const auto single = dictionary->streamFor(u"Contents"_s))
        return decoded(single);
    QByteArray content;
    if (const auto parts = dictionary->arrayFor(u"Contents"_s)) {
        for (qsizetype i = 0; i < parts->count(); ++i) {
            const QBPDFObjectPtr part = parts->object(i);
            // The added line end keeps the last token of one stream from running into the first of
            // the next.
            if (part && part->objectType() == QBPDFObjectTypeStream)
                content += decoded(std::static_pointer_cast<QBPDFObjectStream>(part)) + '\n';
        }
    }
    return content;
}

QByteArray RZOnePagePDF::drawn(QSizeF size, const std::function<void(QPainter &)> &draw)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // At 72 dots per inch a painter unit is one point, so the callback draws in the same units as
    // the size.
    writer.setResolution(72);
    writer.setPageLayout(QPageLayout(QPageSize(size, QPageSize::Point, {}, QPageSize::ExactMatch), QPageLayout::Portrait,
                                     {}, QPageLayout::Point));
    QPainter painter(&writer);
    draw(painter);
    // Ending the painter completes the PDF in the buffer, so it has to come before the bytes are
    // returned.
    painter.end();
    return bytes;
}
