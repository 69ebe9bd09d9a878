/*
 * Paints a laid-out text document page by page into a PDF held in memory. The writer's page layout
 * is set first, because its paint area gives the document its page size, and the page count in
 * turn follows from that.
 */
#include "model/import/TextDocumentPrinter.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QGuiApplication>
#include <QLocale>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>

namespace {

constexpr int pointsPerInch = 72;

// The size is given in portrait and the orientation turns it: 842 x 595 becomes 595 x 842 with
// Landscape.
QPageLayout pageLayout(const QSizeF &paperSize, const QMarginsF &margins)
{
    const bool landscape = paperSize.width() > paperSize.height();
    const QSizeF portraitSize = landscape ? paperSize.transposed() : paperSize;
    return QPageLayout(QPageSize(portraitSize, QPageSize::Point, {}, QPageSize::ExactMatch),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, margins, QPageLayout::Point);
}

} // namespace

QByteArray TextDocumentPrinter::makePDFData(QTextDocument &document, const QSizeF &paperSize,
                                            const QMarginsF &margins)
{
    QByteArray pdfData;
    QBuffer output(&pdfData);
    output.open(QIODevice::WriteOnly);
    QPdfWriter writer(&output);
    writer.setCreator(QStringLiteral("Folvex"));
    // One device pixel a point, so that the text frame below is in points.
    writer.setResolution(pointsPerInch);
    writer.setPageLayout(pageLayout(paperSize, margins));

    // The area inside the margins: 595 x 842 points with margins of 72 leaves 451 x 698.
    const QSizeF frame = writer.pageLayout().paintRect(QPageLayout::Point).size();
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    // The writer is local, so the layout must get its former device back before this method
    // returns.
    QPaintDevice *const previousDevice = layout->paintDevice();
    layout->setPaintDevice(&writer);
    // The page layout already holds the margins; the document's own would be added to them.
    document.setDocumentMargin(0);
    document.setPageSize(frame);

    QPainter painter(&writer);
    for (int page = 0; page < document.pageCount(); ++page) {
        if (page > 0)
            writer.newPage();
        // The document is one tall strip cut into frames: with a height of 698, page index 2
        // starts at 1396 and is moved up by as much.
        const QRectF pageArea(QPointF(0, page * frame.height()), frame);
        painter.save();
        painter.translate(0, -pageArea.y());
        document.drawContents(&painter, pageArea);
        painter.restore();
    }
    // Ending the painter completes the PDF, so it must come before pdfData is returned.
    painter.end();
    layout->setPaintDevice(previousDevice);
    return pdfData;
}

QSizeF TextDocumentPrinter::defaultPaperSize()
{
    const bool inches = QLocale().measurementSystem() != QLocale::MetricSystem;
    return QPageSize::size(inches ? QPageSize::Letter : QPageSize::A4, QPageSize::Point);
}

bool TextDocumentPrinter::canLayOutText()
{
    // Gives false as well when no application object exists, since qobject_cast passes null
    // through.
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}
