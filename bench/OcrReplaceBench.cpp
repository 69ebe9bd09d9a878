// OCR of a scan as the editor runs it, with the real helper: the longest time the main thread is
// kept from its events while recognised pages replace the document's (each page turned and
// levelled as the helper measured and given its text layer there; target 50 ms), and the run's
// whole time. Run by bench/ocr-replace.
// Usage: ocr-replace-bench SCAN.pdf [WORKERS]
#include "model/document/OpenPipeline.h"
#include "model/document/RZPDFDocument.h"
#include "model/ocr/OcrRun.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

namespace {

struct Measure
{
    qint64 longestBlock = 0;
    qint64 total = 0;
    int recognised = 0;
    int pages = 0;
};

Measure measure(const QString &path, int workers)
{
    Measure result;
    const auto document = RZPDFDocument::create();
    if (!OpenPipeline(document).readFromURL(path).opened)
        return result;
    QList<qsizetype> pages;
    for (qsizetype index = 0; index < document->pageCount(); ++index)
        pages.append(index);
    OcrRun run(document, pages);
    run.setStraightenPages(true);
    run.setWorkers(workers);
    // A tick every millisecond: the longest gap between two ticks is the longest the event loop
    // could not answer input.
    constexpr int tickMilliseconds = 1;
    QElapsedTimer clock;
    qint64 lastTick = 0;
    QTimer tick;
    tick.setInterval(tickMilliseconds);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        result.longestBlock = std::max(result.longestBlock, clock.elapsed() - lastTick - tickMilliseconds);
        lastTick = clock.elapsed();
    });
    QEventLoop loop;
    QObject::connect(&run, &OcrRun::finished, &loop, &QEventLoop::quit);
    clock.start();
    tick.start();
    QTimer::singleShot(0, &run, &OcrRun::start);
    loop.exec();
    result.total = clock.elapsed();
    for (const OcrRun::Page &page : run.pages())
        result.recognised += page.result == 0 ? 1 : 0;
    result.pages = int(pages.size());
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: ocr-replace-bench SCAN.pdf [WORKERS]\n");
        return 2;
    }
    const Measure m = measure(QString::fromLocal8Bit(argv[1]), argc > 2 ? std::atoi(argv[2]) : 0);
    if (m.pages == 0) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    std::printf("%d of %d pages recognised in %lld ms, longest main-thread block %lld ms (target 50 ms)\n",
                m.recognised, m.pages, m.total, m.longestBlock);
    return m.recognised > 0 && m.longestBlock <= 50 ? 0 : 1;
}
