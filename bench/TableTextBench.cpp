// Table text: the tab-separated text of a 40 x 10 table (one word a cell) copied from a page,
// timed against pdftotext extracting the same page's text; the target is 50 ms for ours.
//
// Usage: table-text-bench
#include "ToolTiming.h"

#include "model/document/OpenPipeline.h"
#include "model/document/RZPDFDocument.h"
#include "services/ocr/RZPDFPageOCR.h"
#include "support/PdfBuilder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int kRows = 40;
constexpr int kColumns = 10;
// Sizes are in points and keep the table on the 612 x 792 page: ten columns from x = 20 end at
// 580, and the last baseline is 760 - 39 * 18 = 58.
constexpr double kCellWidth = 56;
constexpr double kCellHeight = 18;
constexpr double kTop = 760;

// Draws each word in its own BT/ET pair. BT resets the text matrix, so every Td is an absolute
// position: r1c2 lands at x = 20 + 2 * 56 = 132, y = 760 - 18 = 742.
QByteArray tablePage()
{
    QByteArray content;
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            content += "BT /F1 9 Tf " + QByteArray::number(20 + kCellWidth * column) + ' '
                       + QByteArray::number(kTop - kCellHeight * row) + " Td (r" + QByteArray::number(row) + 'c'
                       + QByteArray::number(column) + ") Tj ET\n";
        }
    }
    // The object numbers must agree with the references inside the bodies: 1 leads to 2, 2 to 3,
    // and the page to its contents 4 and font 5.
    PdfBuilder pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>");
    pdf.setStream(4, "", content);
    pdf.set(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    return pdf.build();
}

// Lays the cells over the words of tablePage(), row by row from the top. A cell starts 8 points
// left of its word and 6 below the baseline, so the word sits inside. Both functions share the
// constants; changing an offset in one means checking the other.
OCRZone table()
{
    OCRZone zone{QRectF(10, kTop - kCellHeight * kRows, kCellWidth * kColumns + 20, kCellHeight * (kRows + 1)), OCRZoneType::table, {}};
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column)
            zone.tableCells.append(QRectF(12 + kCellWidth * column, kTop - kCellHeight * row - 6, kCellWidth, kCellHeight));
    }
    return zone;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QByteArray pdf = tablePage();
    auto document = RZPDFDocument::create();
    if (!OpenPipeline(document).readFromData(pdf, DocumentType::pdf).opened)
        return 1;
    const auto ocr = RZPDFPageOCR::forPage(document->pageAtIndex(0), RZPDFTavrelWrapper({}));
    const OCRZone zone = table();
    ocr->setOcrZones({zone});
    // One point in from the zone on each side, giving x 11 to 589 and y 41 to 777. That still
    // encloses all the cells, which span x 12 to 572 and y 52 to 772.
    const QRectF selection = zone.rect.adjusted(1, 1, -1, -1);
    double best = 1e12;
    double first = 0;
    qsizetype lines = 0;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        const std::optional<QString> text = ocr->tableText(selection);
        const double elapsed = timer.nsecsElapsed() / 1e6;
        // The first copy also prepares the page's text lines.
        first = run == 0 ? elapsed : first;
        best = std::min(best, elapsed);
        // Counts the CRLF row breaks of the last run; a copy that yields no text reports 0.
        lines = text ? text->count(QStringLiteral("\r\n")) : 0;
    }
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("table.pdf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
        return 1;
    file.close();
    // pdftotext gets the same bytes, but its time includes starting up and opening the file, while
    // our document was opened before the clock started.
    const double peer = bestToolRun(QStringLiteral("pdftotext"), {path, folder.filePath(QStringLiteral("table.txt"))}, 5);
    std::printf("table text %dx%d: %lld rows, ours %.2f ms, first %.2f ms with the page's lines (target <= 50 ms)", kRows,
                kColumns, qint64(lines), best, first);
    if (peer > 0)
        std::printf(", pdftotext %.2f ms, ratio %.2f", peer, best / peer);
    std::printf("\n");
    // The 50 ms target is only printed; missing it does not change the exit status.
    return 0;
}
