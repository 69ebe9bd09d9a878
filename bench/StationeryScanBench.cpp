// New pages from stationery and scanners: the stationery grid's 35 previews against the same
// grid of blank images, and a 300-dpi colour Letter scan from SANE's test backend written to
// its file against `scanimage --format=tiff` with the same options.
//
// Usage: stationery-scan-bench [--runs N] (3 by default). SANE_CONFIG_DIR names a folder whose
// dll.conf lists only "test" and whose test.conf sets a Letter area ("br_x 215.9", "br_y 279.4").
// Exit status 1 when the previews take more than 100 ms or the scan more than 1.2 × scanimage.

#include "ToolTiming.h"

#include "model/stationery/PaperType.h"
#include "model/stationery/StationeryChoice.h"
#include "services/scan/ScannerBackend.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// Milliseconds to draw every preview of the grid, or blank images of the same size.
double gridMilliseconds(bool blank)
{
    StationeryChoice choice;
    choice.setPaperSize({612, 792});
    const int side = StationeryChoice::itemSide(600);
    const QSizeF preview = choice.previewSize({double(side), double(side)});
    QElapsedTimer timer;
    timer.start();
    for (const PaperType &paper : PaperType::paperTypes()) {
        if (blank) {
            QImage image((preview * 2).toSize(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
        } else {
            paper.image(preview, true, true, 2);
        }
    }
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const qsizetype at = arguments.indexOf(u"--runs"_s);
    const int runs = at >= 0 ? std::max(1, arguments.value(at + 1).toInt()) : 3;

    double previews = 1e12;
    double blanks = 1e12;
    for (int run = 0; run < runs; ++run) {
        previews = std::min(previews, gridMilliseconds(false));
        blanks = std::min(blanks, gridMilliseconds(true));
    }
    std::printf("stationery grid: %.1f ms (blank images %.1f ms)\n", previews, blanks);

    QTemporaryDir folder;
    const QString tiff = folder.filePath(u"peer.tiff"_s);
    const double peer = bestToolRun(u"sh"_s,
                                    {u"-c"_s, u"scanimage -d test:0 --mode Color --resolution 300 --format=tiff > '%1'"_s.arg(tiff)},
                                    runs);
    double ours = 1e12;
    const std::atomic<bool> cancel = false;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        const auto outcome = ScannerBackend::scanToFile(u"test:0"_s, {ScannerBackend::Mode::color, 300, {}}, false,
                                                        folder.path(), {}, cancel);
        if (outcome.file.isEmpty()) {
            std::fprintf(stderr, "stationery-scan-bench: %s\n", qPrintable(outcome.error));
            return 1;
        }
        ours = std::min(ours, timer.nsecsElapsed() / 1e6);
        QFile::remove(outcome.file);
    }
    std::printf("scan: %.0f ms, scanimage %.0f ms, ratio %.2f\n", ours, peer, peer > 0 ? ours / peer : 0);
    return previews <= 100 && peer > 0 && ours <= 1.2 * peer ? 0 : 1;
}
