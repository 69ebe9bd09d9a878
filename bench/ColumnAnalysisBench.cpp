// Column analysis of selection preparation: the page's text blocks drawn into an image and cut
// into columns, on a page of two columns of 50 lines each (or the first page of a given file),
// run to its end without the time limit that selection preparation sets (500 ms). Prints the
// best of ten runs' processor time of the analysing thread and the wall time, against pdftotext
// reading the same page in its physical layout, which finds columns too; the target is that the
// analysis stays well inside its limit (100 ms), so a page on a loaded machine keeps its columns.
//
// Usage: build/QBPDFKit/column-analysis-bench [FILE]
#include "ThreadCpuTime.h"
#include "ToolTiming.h"

#include "page/QBPDFPreparePageColumnOperation.h"
#include "support/PdfBuilder.h"
#include "text/GlyphAdvances.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/text/QBPDFTextBlob.h>

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int kLines = 50;
constexpr int kRuns = 10;
constexpr double kTargetMilliseconds = 100;

QByteArray twoColumnPage()
{
    QByteArray content = "BT /F1 10 Tf 72 750 Td";
    for (int line = 0; line < kLines; ++line) {
        const QByteArray number = QByteArray::number(line);
        content += " (Left column line " + number + " of the page) Tj 250 0 Td (Right column line " + number
                   + " of the page) Tj -250 -14 Td";
    }
    return PdfBuilder::withPages({{612, 792, content + " ET"}}).build();
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    const QStringList arguments = application.arguments().mid(1);
    QByteArray pdf = twoColumnPage();
    if (!arguments.isEmpty()) {
        QFile file(arguments.first());
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(arguments.first()));
            return 1;
        }
        pdf = file.readAll();
    }
    const auto document = QBPDFDocument::initWithData(pdf);
    if (!document || document->pageCount() == 0) {
        std::fprintf(stderr, "no page to analyse\n");
        return 1;
    }
    const auto page = document->pages().first();
    page->prepareForSearch();
    // The glyph advances measured, as selection preparation has them before it looks for columns.
    for (const auto &blob : page->pageTextBlobs())
        qbpdf::GlyphAdvances::measureTextBlob(*blob, page->fontWithName(blob->gstate().Tfont()).get());

    double bestCpu = 1e9;
    double bestWall = 1e9;
    qsizetype regions = 0;
    for (int run = 0; run < kRuns; ++run) {
        const auto analysis = QBPDFPreparePageColumnOperation::initWithPage(page);
        QElapsedTimer wall;
        wall.start();
        const double cpuStart = threadCpuMilliseconds();
        analysis->start();
        bestCpu = std::min(bestCpu, threadCpuMilliseconds() - cpuStart);
        bestWall = std::min(bestWall, double(wall.nsecsElapsed()) / 1e6);
        regions = analysis->scaledSubdivisions().size();
    }

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("page.pdf"));
    QFile written(path);
    if (written.open(QIODevice::WriteOnly))
        written.write(pdf);
    written.close();
    const QStringList peerArguments{QStringLiteral("-layout"), QStringLiteral("-f"), QStringLiteral("1"),
                                    QStringLiteral("-l"), QStringLiteral("1"), path, QStringLiteral("-")};
    const double peer = bestToolRun(QStringLiteral("pdftotext"), peerArguments, kRuns);
    std::printf("column analysis: %lld regions, best of %d: %.1f ms processor, %.1f ms wall (limit 500 ms, target %.0f ms)\n",
                static_cast<long long>(regions), kRuns, bestCpu, bestWall, kTargetMilliseconds);
    if (peer >= 0)
        std::printf("pdftotext -layout, same page: %.1f ms\n", peer);
    const bool met = bestCpu <= kTargetMilliseconds;
    std::printf("%s\n", met ? "target met" : "target MISSED");
    return met ? 0 : 1;
}
