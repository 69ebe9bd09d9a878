// OCR of a scan as the editor runs it, with the real helper: the longest time the main thread is
// kept from its events while recognised pages replace the document's (each page turned and
// levelled as the helper measured and given its text layer there; target 50 ms), and the run's
// whole time. The block is given twice: as wall time between two ticks of the event loop, which
// on a busy machine includes the time the thread waited for a processor, and as the main
// thread's own processor time between two ticks, which is the work that blocked it.
// Run by bench/ocr-replace.
// Usage: ocr-replace-bench SCAN.pdf WORKERS HELPER (0 workers: as many as the editor takes)
#include "ThreadCpuTime.h"

#include "model/document/OpenPipeline.h"
#include "model/document/RZPDFDocument.h"
#include "model/ocr/OcrRun.h"

#include <QBPDFKit/document/QBPDFDocDataRebuild.h>
#include <QBPDFKit/document/QBPDFDocument.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

namespace {

struct Measure
{
    qint64 longestBlock = 0;
    double longestWork = 0;
    qint64 total = 0;
    int recognised = 0;
    int pages = 0;
};

Measure measure(const QString &path, int workers, const QString &helper)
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
    run.setHelperProgram(helper);
    // A tick every millisecond: the longest gap between two ticks is the longest the event loop
    // could not answer input.
    constexpr int tickMilliseconds = 1;
    QElapsedTimer clock;
    qint64 lastTick = 0;
    double lastWork = threadCpuMilliseconds();
    QTimer tick;
    tick.setInterval(tickMilliseconds);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        result.longestBlock = std::max(result.longestBlock, clock.elapsed() - lastTick - tickMilliseconds);
        lastTick = clock.elapsed();
        const double work = threadCpuMilliseconds();
        result.longestWork = std::max(result.longestWork, work - lastWork);
        lastWork = work;
    });
    // The window's page view draws each replaced page as soon as it hears of it: its request for
    // the drawing brings the document's bytes up to date on the main thread, as the renderer's do.
    QObject::connect(document.get(), &RZPDFDocument::pagesChanged, document.get(), [&document] {
        QTimer::singleShot(0, document.get(), [&document] {
            if (const auto engine = document->pdfDocument())
                QBPDFUpdateDocDataUnlessRebuildingAhead(*engine);
        });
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
    if (argc != 4) {
        std::fprintf(stderr, "usage: ocr-replace-bench SCAN.pdf WORKERS HELPER\n");
        return 2;
    }
    const Measure m = measure(QString::fromLocal8Bit(argv[1]), std::atoi(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (m.pages == 0) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    std::printf("%d of %d pages recognised in %lld ms, longest main-thread block %lld ms wall, %.1f ms of its own "
                "work (target 50 ms)\n",
                m.recognised, m.pages, m.total, m.longestBlock, m.longestWork);
    return m.recognised > 0 && m.longestWork <= 50 ? 0 : 1;
}
