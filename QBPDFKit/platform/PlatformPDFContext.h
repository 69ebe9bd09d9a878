#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QPainter>
#include <QPdfWriter>
#include <QRectF>

namespace qbpdf {

// A PDF drawing context that collects pages into bytes: begin a page with its media box, draw
// into the painter it hands out (one unit per point, origin at the page's top-left corner),
// end the page; close() gives the PDF. Drawing needs a GUI application (Qt draws text only
// there): without one the painter stays inactive, drawing does nothing and close() gives no
// bytes, with the log line "PDF drawing needs a GUI application". One thread at a time.
class PlatformPDFContext
{
public:
    PlatformPDFContext();
    PlatformPDFContext(const PlatformPDFContext &) = delete;
    PlatformPDFContext &operator=(const PlatformPDFContext &) = delete;

    // Starts a page of the media box's size (rounded to whole points: Qt's PDF writer stores
    // no fractions); the painter stays valid until endPage().
    QPainter &beginPage(const QRectF &mediaBox);
    void endPage();
    // Finishes the file and returns its bytes; empty when no page was drawn (an empty
    // PDF cannot be written) or nothing could be drawn. The context takes no pages afterwards.
    QByteArray close();

    int pageCount() const { return m_pageCount; }

private:
    QByteArray m_bytes;
    QBuffer m_buffer;
    QPdfWriter m_writer;
    QPainter m_painter;
    int m_pageCount = 0;
    bool m_closed = false;
};

} // namespace qbpdf
