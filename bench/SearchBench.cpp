// Searches a document for a word the way the find window does, and reports the time from the
// search's start to its first rows and to its end, the same search again, and the process's
// peak resident memory, against pdftotext extracting the file's text (best of 3, alternating
// with the search's runs).
//
// Usage: search-bench FILE WORD
// Prints "rows N", "first-rows-ms F", "search-ms S", "again-ms A", "pdftotext-ms P", "ratio S/P"
// and "peak-rss-mb R".

#include "ToolTiming.h"

#include "model/document/OpenPipeline.h"
#include "model/document/RZPDFDocument.h"
#include "model/search/DocumentSearch.h"

#include <QGuiApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <sys/resource.h>

namespace {

struct Timing
{
    double firstRowsMs = -1;
    double totalMs = 0;
    qsizetype rows = 0;
};

Timing timedSearch(DocumentSearch &search, const QString &word)
{
    Timing timing;
    QElapsedTimer timer;
    const auto connection = QObject::connect(&search, &DocumentSearch::resultsChanged, [&] {
        if (timing.firstRowsMs < 0 && search.count() > 0)
            timing.firstRowsMs = timer.nsecsElapsed() / 1e6;
    });
    timer.start();
    search.start(word);
    search.waitForFinished();
    timing.totalMs = timer.nsecsElapsed() / 1e6;
    timing.rows = search.count();
    QObject::disconnect(connection);
    return timing;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    const QStringList arguments = application.arguments().mid(1);
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: search-bench FILE WORD\n");
        return 2;
    }
    double best = 1e12;
    double pdftotext = 1e12;
    Timing first;
    double again = 0;
    for (int run = 0; run < 3; ++run) {
        const auto document = RZPDFDocument::create();
        const OpenResult opened = OpenPipeline(document).readFromURL(arguments.first());
        if (!opened.opened) {
            std::fprintf(stderr, "cannot open: %s\n", opened.error ? qPrintable(opened.error->oneLine()) : "");
            return 1;
        }
        DocumentSearch search(document);
        const Timing timing = timedSearch(search, arguments.at(1));
        if (timing.totalMs < best) {
            best = timing.totalMs;
            first = timing;
        }
        again = timedSearch(search, arguments.at(1)).totalMs;
        pdftotext = std::min(pdftotext, bestToolRun(QStringLiteral("pdftotext"), {arguments.first(), QStringLiteral("-")}, 1));
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("rows %lld\nfirst-rows-ms %.1f\nsearch-ms %.1f\nagain-ms %.1f\npdftotext-ms %.1f\nratio %.2f\n"
                "peak-rss-mb %.1f\n",
                static_cast<long long>(first.rows), first.firstRowsMs, best, again, pdftotext, best / pdftotext,
                usage.ru_maxrss / 1024.0);
    return 0;
}
