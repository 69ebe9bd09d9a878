// Page-list edits on a document of many pages, as the thumbnail grid makes them: moving two
// pages (and undoing it), then laying the grid out again for the new list. Targets: a move at
// most 50 ms of main-thread time, a grid layout of 2,000 pages well under the 1 s its first
// screen may take. qpdf reordering the same file the same way runs beside it for scale.
//
// Usage: page-list-bench [PAGES]   (2000 when not given)

#include "BenchPdf.h"

#include "model/commands/PageGridLayout.h"
#include "model/commands/PageListCommands.h"
#include "model/document/OpenPipeline.h"
#include "model/document/RZPDFDocument.h"

#include <QBPDFKit/support/UndoManager.h>

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

QByteArray manyPages(int count)
{
    QList<QByteArray> bodies{"<< /Type /Catalog /Pages 2 0 R >>", {}, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    QByteArray kids;
    for (int index = 0; index < count; ++index) {
        const QByteArray page = QByteArray::number(bodies.size() + 1);
        const QByteArray content = "BT /F1 24 Tf 72 700 Td (P" + QByteArray::number(index) + ") Tj ET";
        bodies.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
                      "/Contents " + QByteArray::number(bodies.size() + 2) + " 0 R >>");
        bodies.append("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream");
        kids += page + " 0 R ";
    }
    bodies[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(count) + " >>";
    return pdfOf(bodies);
}

double milliseconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    const int count = argc > 1 ? std::max(10, atoi(argv[1])) : 2000;
    const QByteArray pdf = manyPages(count);
    auto document = RZPDFDocument::create();
    if (!OpenPipeline(document).readFromData(pdf, DocumentType::pdf).opened) {
        std::fprintf(stderr, "the document did not open\n");
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    PageGridLayout layout;
    layout.setPageSizes(PageGridLayout::pageSizesOf(*document));
    layout.format(300, PageGridLayout::Facing::none);
    const double firstLayout = milliseconds(timer);

    timer.restart();
    const auto moved = PageListCommands::movePages(*document, {2, 3}, count * 3 / 4);
    const double move = milliseconds(timer);
    timer.restart();
    layout.setPageSizes(PageGridLayout::pageSizesOf(*document));
    layout.format(300, PageGridLayout::Facing::none);
    const double relayout = milliseconds(timer);
    timer.restart();
    document->undoManager().undo();
    const double undo = milliseconds(timer);
    // The peer: qpdf writing the file with the same two pages moved.
    QTemporaryDir folder;
    QFile input(folder.filePath(QStringLiteral("in.pdf")));
    double peer = -1;
    if (input.open(QIODevice::WriteOnly) && input.write(pdf) == pdf.size()) {
        input.close();
        const int gap = count * 3 / 4;
        const QString order = QStringLiteral("1-2,5-%1,3-4,%2-z").arg(gap + 1).arg(gap + 2);
        timer.restart();
        QProcess qpdf;
        qpdf.start(QStringLiteral("qpdf"), {input.fileName(), QStringLiteral("--pages"), input.fileName(), order,
                                            QStringLiteral("--"), folder.filePath(QStringLiteral("out.pdf"))});
        if (qpdf.waitForFinished(60'000) && qpdf.exitCode() == 0)
            peer = milliseconds(timer);
    }
    std::printf("qpdf writing the moved pages: %.1f ms\n", peer);
    std::printf("%d pages: grid layout %.1f ms (first, with the page sizes read), move of 2 pages %.1f ms (<= 50), "
                "grid again %.1f ms, undo %.1f ms (<= 50)%s\n",
                count, firstLayout, move, relayout, undo, moved ? "" : " — the move was refused");
    return moved && move <= 50 && undo <= 50 ? 0 : 1;
}
