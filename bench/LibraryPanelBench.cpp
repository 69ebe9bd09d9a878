// The library panel, offscreen: switching to the user's items with 1,000 of them (target: at
// most 30 ms and 20 MB), against the same table loading every item's picture at once; and the
// first switch to the proofreader's marks, which draws their icons once (target: at most 50 ms).
//
// Usage: library-panel-bench
// Exit status 1 when a target is missed.

#include "ThousandItems.h"

#include "model/imprints/RZPDFStrokeImprint.h"
#include "model/library/LibraryContents.h"
#include "model/library/LibraryPanelModel.h"
#include "model/library/LibraryStore.h"
#include "ui/library/LibraryPanel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>
#include <unistd.h>

namespace {

double residentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024 * 1024) : 0;
}

// 1,000 copies of one item, each with its picture made, in the library folder the panel opens.
void fillLibrary(const QString &folder)
{
    QString item;
    {
        LibraryStore store(folder);
        RZBezierPath path;
        path.moveTo({0, 0});
        path.curveTo({10, 60}, {50, -20}, {80, 40});
        QString error;
        store.addImprints(LibraryStore::Items{LibraryContents::imprintFromPaths({path})}, &error);
        item = store.itemPathAtIndex(0);
        store.thumbnailAtIndex(0, 1);
    }
    copyItemThousandTimes(folder, item);
}

struct Cost
{
    double ms;
    double mb;
};

// The category shown and drawn once, as the user sees it.
Cost switchTo(LibraryPanel &panel, int category)
{
    const double before = residentMegabytes();
    QElapsedTimer timer;
    timer.start();
    panel.setCategory(category);
    // Drawn as the screen would draw it: only the rows in sight ask for their pictures.
    panel.table().viewport()->grab();
    return {timer.nsecsElapsed() / 1e6, residentMegabytes() - before};
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(name, home.filePath(QString::fromLatin1(name)).toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    fillLibrary(home.filePath(QStringLiteral("XDG_DATA_HOME/Folvex/Library")));

    LibraryPanel panel;
    panel.setIsVisible(true);
    panel.resize(panel.width(), 400);
    const Cost marks = switchTo(panel, LibraryPanelModel::marks);
    const Cost shapes = switchTo(panel, LibraryPanelModel::shapes);
    const Cost items = switchTo(panel, LibraryPanelModel::items);
    std::printf("proofreader's marks, first switch: %.1f ms (target <= 50); back to shapes %.1f ms\n", marks.ms,
                shapes.ms);
    std::printf("1,000 library items, switch: %.1f ms, %.1f MB (targets <= 30 ms, <= 20 MB), %d rows\n", items.ms,
                items.mb, panel.table().model()->rowCount());

    // The same table loading every picture at once.
    const double before = residentMegabytes();
    QElapsedTimer timer;
    timer.start();
    QList<QImage> pictures;
    for (int row = 0; row < panel.table().model()->rowCount(); ++row)
        pictures.append(panel.model().picture(LibraryPanelModel::items, row, 0, 0, panel.devicePixelRatioF()));
    std::printf("every picture at once: %.1f ms, %.1f MB\n", timer.nsecsElapsed() / 1e6, residentMegabytes() - before);
    return marks.ms <= 50 && items.ms <= 30 && items.mb <= 20 ? 0 : 1;
}
