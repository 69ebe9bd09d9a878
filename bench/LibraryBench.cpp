// The library and the stamps: every built-in stamp rendered with its picture against pdftoppm
// drawing the same files 48 pixels high (target: at most 2 times), 100 objects added as one item
// (target: 300 ms) and a library of 1,000 items listed with their pictures (target: 100 ms).
//
// Usage: library-bench

#include "ThousandItems.h"
#include "ToolTiming.h"

#include "model/imprints/RZPDFStrokeImprint.h"
#include "model/library/LibraryContents.h"
#include "model/library/LibraryStore.h"
#include "model/library/StampStore.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

namespace {

double elapsed(QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

void stampsAgainstPdftoppm(const QTemporaryDir &home)
{
    StampStore store(home.filePath(QStringLiteral("Stamps")));
    QEventLoop loop;
    // Connected before loading starts. The signal has to arrive while the loop is running, because
    // a quit() sent before exec() has no effect.
    QObject::connect(&store, &StampStore::stampsDidUpdate, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    store.loadStamps();
    loop.exec();
    const double ours = elapsed(timer);
    QElapsedTimer peer;
    peer.start();
    // Each stamp costs one pdftoppm process, run once, so the peer's total includes starting a
    // process for every file. A failure is reported, but the loop goes on and its time still
    // counts.
    for (int family = 1; family <= 3; ++family)
        for (qsizetype index = 0; index < store.countForStampFamily(family); ++index)
            if (bestToolRun(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-scale-to-y"), QStringLiteral("48"),
                                                         store.itemPathAtIndex(index, family), home.filePath(QStringLiteral("peer"))},
                            1) < 0)
                std::fprintf(stderr, "pdftoppm failed\n");
    const double theirs = elapsed(peer);
    std::printf("stamps: ours %.1f ms, pdftoppm %.1f ms, ratio %.2f (target <= 2)\n", ours, theirs, ours / theirs);
}

LibraryStore::Items hundredStrokes()
{
    LibraryStore::Items items;
    for (int i = 0; i < 100; ++i) {
        RZBezierPath path;
        path.moveTo({double(i), 0});
        path.lineTo({double(i) + 20, 30});
        // All three segments shift right by i, so the strokes share one shape and differ only in
        // position: stroke 0 starts at x = 0 and stroke 99 at x = 99.
        path.curveTo({double(i), 40}, {double(i) + 10, 50}, {double(i) + 5, 60});
        items.append(LibraryContents::imprintFromPaths({path}));
    }
    return items;
}

void addHundredObjects(const QTemporaryDir &home)
{
    LibraryStore store(home.filePath(QStringLiteral("Added")));
    // The strokes are built before the timer starts, so only adding them to the store is measured.
    const LibraryStore::Items items = hundredStrokes();
    QElapsedTimer timer;
    timer.start();
    QString error;
    if (!store.addImprints(items, &error))
        std::fprintf(stderr, "add failed: %s\n", qPrintable(error));
    std::printf("100 objects added as an item: %.1f ms (target <= 300)\n", elapsed(timer));
}

void listThousandItems(const QTemporaryDir &home)
{
    const QString folder = home.filePath(QStringLiteral("Thousand"));
    QString error;
    QString item;
    {
        // This store lives only in the inner block, so it is gone before the copies are made and
        // the timed store below starts without anything it held in memory.
        LibraryStore store(folder);
        store.addImprints({hundredStrokes().first()}, &error);
        item = store.itemPathAtIndex(0);
        // The picture is asked for before the item is copied, outside the timed part.
        store.thumbnailAtIndex(0, 1);
    }
    copyItemThousandTimes(folder, item);
    QElapsedTimer timer;
    timer.start();
    // Constructed after the timer starts, so opening the folder counts towards the target along
    // with fetching the pictures.
    LibraryStore store(folder);
    qsizetype drawn = 0;
    // Null pictures are left out of the count, so a printed number below that of the items shows
    // that some had no picture.
    for (qsizetype index = 0; index < store.count(); ++index)
        drawn += store.thumbnailAtIndex(index, 1).isNull() ? 0 : 1;
    std::printf("1,000 items listed with %lld pictures: %.1f ms (target <= 100)\n", qlonglong(drawn), elapsed(timer));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir home;
    // Set before the first store is made, so what is cached under this path goes into the
    // temporary folder, and earlier runs cannot shorten the timings.
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toUtf8());
    stampsAgainstPdftoppm(home);
    addHundredObjects(home);
    listThousandItems(home);
    // The targets are only printed; a missed one does not change the exit status.
    return 0;
}
