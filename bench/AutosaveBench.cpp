// Autosave of a large document: the longest time the main thread is kept from its events while
// an autosave in place runs, and the autosave's whole time against qpdf rewriting the same file.
// Usage: autosave-bench FILE.pdf (the file is copied first; the copy is autosaved).
#include "ToolTiming.h"

#include "model/document/AutosaveScheduler.h"
#include "model/document/OpenPipeline.h"
#include "model/document/RZPDFDocument.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: autosave-bench FILE.pdf\n");
        return 2;
    }
    const QTemporaryDir folder;
    const QString copy = folder.filePath(QStringLiteral("autosaved.pdf"));
    if (!QFile::copy(QString::fromLocal8Bit(argv[1]), copy)) {
        std::fprintf(stderr, "cannot copy %s\n", argv[1]);
        return 1;
    }
    const auto document = RZPDFDocument::create();
    if (!OpenPipeline(document).readFromURL(copy).opened) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    document->setDocumentEdited(true);
    AutosaveScheduler scheduler(document, [] { return true; });
    // The edit schedules the autosave, as the document's window does; the bench then autosaves
    // after one second instead of the 15 s delay, still time enough for the work the delay
    // always leaves room for (the file read ahead, the pages parsed, the unread objects scanned).
    scheduler.scheduleAutosaving();

    // A tick every millisecond: the longest gap between two ticks is the longest the event loop
    // could not answer input.
    constexpr int tickMilliseconds = 1;
    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longestBlock = 0;
    QTimer tick;
    tick.setInterval(tickMilliseconds);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longestBlock = std::max(longestBlock, clock.elapsed() - lastTick - tickMilliseconds);
        lastTick = clock.elapsed();
    });
    qint64 autosaveMilliseconds = 0;
    AutosaveScheduler::Outcome outcome = AutosaveScheduler::Outcome::failed;
    QObject::connect(&scheduler, &AutosaveScheduler::finished, [&](AutosaveScheduler::Outcome ended) {
        outcome = ended;
        autosaveMilliseconds = clock.elapsed() - autosaveMilliseconds;
        QTimer::singleShot(50, &app, &QCoreApplication::quit);
    });
    QTimer::singleShot(1000, [&] {
        autosaveMilliseconds = clock.elapsed();
        if (scheduler.autosave() != AutosaveScheduler::Outcome::writing)
            app.quit();
    });
    clock.start();
    tick.start();
    app.exec();
    if (outcome != AutosaveScheduler::Outcome::saved) {
        std::fprintf(stderr, "the autosave failed\n");
        return 1;
    }
    const double qpdf = bestToolRun(QStringLiteral("qpdf"), {copy, folder.filePath(QStringLiteral("qpdf.pdf"))}, 3);
    std::printf("autosave %lld ms in all, longest main-thread block %lld ms (target 100 ms); "
                "qpdf rewrite %.0f ms, autosave/qpdf %.2f\n",
                autosaveMilliseconds, longestBlock, qpdf, autosaveMilliseconds / qpdf);
    return longestBlock <= 100 ? 0 : 1;
}
