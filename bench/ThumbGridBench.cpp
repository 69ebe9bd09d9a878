// The thumbnail grid on a document of many pages, offscreen, as the sidebar shows it: how soon the
// first screen is filled with thumbnails (target 1 s), then scrolling through every page a screen
// at a time, each screen drawn before the next, and how much that adds to the resident memory
// (target 150 MB), with the longest main-thread block on the way (thumbnails render off it).
//
// Usage: thumb-grid-bench FILE [--width W] [--height H]   (a 240 x 800 sidebar by default)
// Exit status 1 when a target is missed.

#include "BenchArgs.h"
#include "ProcessMemory.h"

#include "model/document/OpenPipeline.h"
#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "render/PageDrawing.h"
#include "render/RZPDFBackgroundPageRenderer.h"
#include "ui/sidebar/ThumbView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>

namespace {

// Whether every page whose cell shows in the viewport has its thumbnail in the cache.
bool screenFilled(ThumbView &view, const RZPDFDocument &document, RZPDFBackgroundPageRenderer &renderer)
{
    const QRectF visible(QPointF(0, view.verticalScrollBar()->value()), QSizeF(view.viewport()->size()));
    const auto cells = view.layout().cellsIn(visible);
    return std::all_of(cells.cbegin(), cells.cend(), [&](const PageGridLayout::Cell &cell) {
        const auto page = document.pageAtIndex(cell.page);
        return !page || renderer.cache().find(PageDrawing::thumbnailKey(*page)).has_value();
    });
}

// Runs the event loop until the viewport's thumbnails are all there; answers the longest
// single pass through the loop in milliseconds (the main thread's longest block).
double fillScreen(ThumbView &view, const RZPDFDocument &document, RZPDFBackgroundPageRenderer &renderer)
{
    double longest = 0;
    view.viewport()->update();
    do {
        QElapsedTimer pass;
        pass.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        longest = std::max(longest, pass.nsecsElapsed() / 1e6);
    } while (!screenFilled(view, document, renderer));
    return longest;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    const int width = takeIntOption(arguments, u"--width"_s, 240);
    const int height = takeIntOption(arguments, u"--height"_s, 800);
    if (arguments.size() != 1) {
        std::fprintf(stderr, "usage: thumb-grid-bench FILE [--width W] [--height H]\n");
        return 2;
    }
    QElapsedTimer clock;
    clock.start();
    QFile file(arguments.first());
    auto document = RZPDFDocument::create();
    if (!file.open(QIODevice::ReadOnly) || !OpenPipeline(document).readFromData(file.readAll(), DocumentType::pdf).opened) {
        std::fprintf(stderr, "thumb-grid-bench: cannot open %s\n", qPrintable(arguments.first()));
        return 1;
    }
    const double opened = clock.nsecsElapsed() / 1e9;
    RZPDFBackgroundPageRenderer renderer;
    ThumbView view;
    view.resize(width, height);
    clock.restart();
    view.setDocument(document, nullptr, &renderer);
    view.show();
    double longest = fillScreen(view, *document, renderer);
    const double firstScreen = clock.nsecsElapsed() / 1e9;
    const qint64 before = statusKilobytes("VmRSS");

    QScrollBar *bar = view.verticalScrollBar();
    int screens = 1;
    clock.restart();
    while (bar->value() < bar->maximum()) {
        bar->setValue(bar->value() + view.viewport()->height());
        longest = std::max(longest, fillScreen(view, *document, renderer));
        ++screens;
    }
    const double scrolled = clock.nsecsElapsed() / 1e9;
    const double added = (statusKilobytes("VmHWM") - before) / 1024.0;
    std::printf("%lld pages opened in %.2f s; first screen %.3f s (target 1 s); %d screens scrolled in %.2f s, "
                "adding %.1f MB at most (target 150 MB), %.1f MB of them cached images; longest main-thread block %.1f ms\n",
                static_cast<long long>(document->pageCount()), opened, firstScreen, screens, scrolled, added,
                renderer.cache().totalBytes() / 1048576.0, longest);
    return firstScreen > 1 || added > 150 ? 1 : 0;
}
