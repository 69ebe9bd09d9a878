// The cost of keeping a document's file as it was opened, at its first change: the time until
// the copy is kept, the bytes the program reads meanwhile (one file's worth at most: a clone
// reads nothing, a copy reads the file once, never a read of the document) and the longest time
// the main thread is kept from its events, with the data folder on the file's file system and
// on another one (/dev/shm), against `cp` copying the file.
// Usage: opened-copy-bench [FILE.pdf] (default: $STRESS_DIR/stress-100mb.pdf, else the largest
// PDF of /work/shared/corpus; the file is copied first).
#include "ToolTiming.h"

#include "model/document/AutosaveScheduler.h"
#include "model/document/OpenPipeline.h"
#include "model/document/RZPDFDocument.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {

// Bytes this process has read through system calls so far.
qint64 bytesRead()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

QString defaultFile()
{
    const QString stress = qEnvironmentVariable("STRESS_DIR", QStringLiteral("/tmp/folvex-stress")) + QStringLiteral("/stress-100mb.pdf");
    if (QFileInfo::exists(stress))
        return stress;
    const QFileInfoList files = QDir(QStringLiteral("/work/shared/corpus")).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Size);
    return files.isEmpty() ? QString() : files.first().absoluteFilePath();
}

struct Keeping
{
    bool kept = false;
    qint64 milliseconds = 0, bytes = 0, longestBlock = 0;
};

// Opens `path` and changes it once with the data folder at `dataHome`; autosave itself is held
// back, so only the keeping is measured.
Keeping keepOpened(QGuiApplication &app, const QString &path, const QString &dataHome)
{
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
    Keeping result;
    const auto document = RZPDFDocument::create();
    if (!OpenPipeline(document).readFromURL(path).opened)
        return result;
    document->autosaveActivity().performingOCR = true;
    document->setDocumentEdited(true);
    AutosaveScheduler scheduler(document, [] { return true; });

    QElapsedTimer clock;
    qint64 lastTick = 0;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        result.longestBlock = std::max(result.longestBlock, clock.elapsed() - lastTick - 1);
        lastTick = clock.elapsed();
        if (!scheduler.openedVersionPath().isEmpty() || clock.elapsed() > 60000)
            app.quit();
    });
    // What the open left for the event loop runs first, outside the measure.
    QCoreApplication::processEvents();
    const qint64 readBefore = bytesRead();
    clock.start();
    tick.start();
    scheduler.scheduleAutosaving();
    result.longestBlock = clock.elapsed();
    app.exec();
    result.milliseconds = clock.elapsed();
    result.bytes = bytesRead() - readBefore;
    result.kept = !scheduler.openedVersionPath().isEmpty();
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString source = argc > 1 ? QString::fromLocal8Bit(argv[1]) : defaultFile();
    const QTemporaryDir folder;
    const QString copy = folder.filePath(QStringLiteral("opened.pdf"));
    if (source.isEmpty() || !QFile::copy(source, copy)) {
        std::fprintf(stderr, "usage: opened-copy-bench [FILE.pdf]: no file to copy\n");
        return 2;
    }
    const qint64 size = QFileInfo(copy).size();
    std::printf("%s: %.1f MB\n", qPrintable(QFileInfo(source).fileName()), size / 1048576.0);
    QTemporaryDir otherFileSystem(QStringLiteral("/dev/shm/opened-copy-XXXXXX"));
    bool holds = true;
    for (const bool across : {false, true}) {
        if (across && !otherFileSystem.isValid())
            continue;
        const QString dataHome = across ? otherFileSystem.path() : folder.filePath(QStringLiteral("data"));
        const Keeping keeping = keepOpened(app, copy, dataHome);
        const double cp = bestToolRun(QStringLiteral("cp"), {copy, dataHome + QStringLiteral("/cp.pdf")}, 3);
        // A clone reads nothing; a copy reads the file once (and a little besides).
        const qint64 allowed = size + 1048576;
        const bool ok = keeping.kept && keeping.bytes <= allowed && keeping.longestBlock <= 100;
        holds = holds && ok;
        std::printf("%s: kept in %lld ms, %.1f MB read (at most %.1f), longest main-thread block %lld ms "
                    "(target 100); cp %.0f ms%s\n",
                    across ? "across file systems" : "same file system", keeping.milliseconds,
                    keeping.bytes / 1048576.0, allowed / 1048576.0, keeping.longestBlock, cp, ok ? "" : "  FAILS");
    }
    return holds ? 0 : 1;
}
