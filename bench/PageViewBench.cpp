// The page view, offscreen, on one file, against pdftoppm drawing the same pages in the same run:
//  - first page: from handing the document to the view until its first page's image is on
//    screen, against pdftoppm drawing page 1 at 72 dpi;
//  - frames: the time of each paint while paging down through the file (drawn from the cache or
//    the placeholder, never rendered), its 95th percentile against the 16 ms of a 60 Hz frame;
//  - zoomed: at 400 %, from the moment scrolling stops until the sight is sharp (every tile in),
//    against pdftoppm drawing that page at 288 dpi, and how far the sight then differs from
//    pdftoppm's image (pixels whose grey differs by more than 48).
//
// Usage: page-view-bench FILE [--pages N] (pages to page down through, 300 by default).
// Exit status 1 when the zoomed view is not sharp within 0.3 s, a frame's 95th percentile passes
// 16 ms or the sight differs from pdftoppm's image in more than 1 % of its pixels.

#include "ToolTiming.h"

#include "model/document/OpenPipeline.h"
#include "model/document/RZPDFDocument.h"
#include "render/RZPDFBackgroundPageRenderer.h"
#include "ui/pageview/RZPDFDocDisplay.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr double zoomedLimitMs = 300;
constexpr double frameLimitMs = 16;
constexpr double differingLimit = 0.01;
constexpr int waitLimitMs = 60'000;

QString option(const QStringList &arguments, const QString &name, const QString &fallback)
{
    const qsizetype at = arguments.indexOf(name);
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : fallback;
}

// Milliseconds until the condition holds, letting the event loop run; -1 past the limit.
double msUntil(const std::function<bool()> &condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > waitLimitMs)
            return -1;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return timer.nsecsElapsed() / 1e6;
}

bool sharp(const RZPDFDocDisplay &display, qint64 index)
{
    const ZoomedTileCache &tiles = display.tileCache();
    return display.hasImage(index) && !tiles.isRenderScheduled() && tiles.notedCount() == 0 && tiles.pendingCount() == 0;
}

// The share of the sight's pixels over the page that differ from pdftoppm's image of it.
double differingShare(const QImage &shot, const QImage &peer, QPoint pageCorner)
{
    qint64 compared = 0;
    qint64 differing = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QPoint at(x - pageCorner.x(), y - pageCorner.y());
            if (!peer.rect().adjusted(2, 2, -2, -2).contains(at))
                continue;
            ++compared;
            differing += std::abs(qGray(shot.pixel(x, y)) - qGray(peer.pixel(at))) > 48;
        }
    }
    return compared ? double(differing) / double(compared) : 1;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments().mid(1);
    if (arguments.isEmpty()) {
        std::fprintf(stderr, "usage: page-view-bench FILE [--pages N]\n");
        return 2;
    }
    const QString path = arguments.first();
    const QString pdftoppm = QStandardPaths::findExecutable(u"pdftoppm"_s);
    QFile file(path);
    if (pdftoppm.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "page-view-bench: needs pdftoppm and a readable file\n");
        return 2;
    }
    QTemporaryDir scratch;
    auto document = RZPDFDocument::create();
    if (!OpenPipeline(document).readFromData(file.readAll(), DocumentType::pdf).opened) {
        std::fprintf(stderr, "page-view-bench: cannot open %s\n", qPrintable(path));
        return 1;
    }
    bool missed = false;
    RZPDFBackgroundPageRenderer renderer;
    RZPDFDocDisplay display(renderer);
    display.resize(1200, 900);
    display.show();
    if (!QTest::qWaitForWindowExposed(&display))
        return 1;

    // First page.
    QElapsedTimer opening;
    opening.start();
    display.setDocument(document);
    const double firstMs = msUntil([&] { return display.hasImage(0); }) < 0 ? -1 : opening.nsecsElapsed() / 1e6;
    const double peerFirstMs = bestToolRun(pdftoppm, {u"-r"_s, u"72"_s, u"-f"_s, u"1"_s, u"-l"_s, u"1"_s, path,
                                                      scratch.filePath(u"first"_s)}, 3);
    std::printf("first page on screen %.1f ms = %.2fx pdftoppm -r 72 page 1 (%.1f ms)\n", firstMs,
                firstMs / peerFirstMs, peerFirstMs);

    // Frames while paging down.
    const int pages = option(arguments, "--pages", u"300"_s).toInt();
    std::vector<double> frames;
    for (int step = 0; step < pages && display.verticalScrollBar()->value() < display.verticalScrollBar()->maximum(); ++step) {
        display.verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        QElapsedTimer frame;
        frame.start();
        display.viewport()->repaint();
        frames.push_back(frame.nsecsElapsed() / 1e6);
        QCoreApplication::processEvents();
    }
    std::sort(frames.begin(), frames.end());
    const double p95 = frames.empty() ? 0 : frames[std::min(frames.size() - 1, frames.size() * 95 / 100)];
    std::printf("paging %zu frames: p95 %.2f ms = %.2fx a 60 Hz frame (%.0f ms)\n", frames.size(), p95,
                p95 / frameLimitMs, frameLimitMs);
    missed |= p95 > frameLimitMs;

    // Zoomed: the middle of the page in sight at 400 %.
    display.setZoom(4);
    const qint64 index = display.pageClosestToCenter();
    const QRectF frame = display.layout().viewRectForPageNo(index);
    const QPointF by = display.viewToViewport().map(frame.center()) - QRectF(display.viewport()->rect()).center();
    display.horizontalScrollBar()->setValue(display.horizontalScrollBar()->value() + qRound(by.x()));
    display.verticalScrollBar()->setValue(display.verticalScrollBar()->value() + qRound(by.y()));
    display.viewport()->repaint(); // the last frame of the scrolling
    const double zoomedMs = msUntil([&] { return sharp(display, index); });
    const QString page = QString::number(index + 1);
    const double peerZoomedMs = bestToolRun(pdftoppm, {u"-r"_s, u"288"_s, u"-f"_s, page, u"-l"_s, page, u"-png"_s,
                                                       u"-singlefile"_s, path, scratch.filePath(u"zoomed"_s)}, 3);
    const QImage shot = display.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage peer = QImage(scratch.filePath(u"zoomed.png"_s)).convertToFormat(QImage::Format_RGB32);
    const QPoint corner = display.viewToViewport().map(QPointF(frame.x(), frame.y() + frame.height())).toPoint();
    const double differing = differingShare(shot, peer, corner);
    std::printf("400 %% sharp %.1f ms after scrolling stopped (limit %.0f ms) = %.2fx pdftoppm -r 288 page %s"
                " (%.1f ms); %.2f %% of the sight differs from pdftoppm's image\n",
                zoomedMs, zoomedLimitMs, zoomedMs / peerZoomedMs, qPrintable(page), peerZoomedMs, differing * 100);
    missed |= zoomedMs < 0 || zoomedMs > zoomedLimitMs || differing > differingLimit;
    return missed ? 1 : 0;
}
