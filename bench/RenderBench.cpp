// Renders pages of a file the way the page view asks for them: the document opened as the
// window opens it, and each page's image asked of the background page renderer, two per render
// thread at a time (every render thread draws from its own rendering copy, results come back on
// this thread and stay in its cache). Reports the wall time from open to the last image and the process's peak resident
// memory. Run by bench/compare-render.
//
// Usage: render-bench FILE [--first N] [--last M] [--dpi D] [--cache-mb MB] [-o DIR]
// Pages are counted from 1 (all of them by default); with -o every image is written as
// DIR/N.png. Prints "pages N", "seconds S" and "peak-rss-mb R".

#include "model/document/OpenPipeline.h"
#include "model/document/RZPDFDocument.h"
#include "render/RZPDFBackgroundPageRenderer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageWriter>
#include <QThreadPool>
#include <cstdio>
#include <functional>
#include <sys/resource.h>

namespace {

QString option(const QStringList &arguments, const QString &name, const QString &fallback = {})
{
    const qsizetype at = arguments.indexOf(name);
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : fallback;
}

// PPM is written here, as the peer tools write it, without Qt's image plugins, whose lookup
// would cost more than drawing a small page: the bench times drawing, not the encoders.
// Rows are converted one at a time, as the peers write theirs straight from their bitmaps: a
// converted copy of the whole page would cost as much as drawing a plain one.
void writePortablePixmap(const QString &path, const QImage &page)
{
    const QImage image = page.format() == QImage::Format_RGB32 ? page : page.convertToFormat(QImage::Format_RGB32);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QStringLiteral("P6\n%1 %2\n255\n").arg(image.width()).arg(image.height()).toLatin1());
    const int width = image.width(); // a call into Qt for every pixel otherwise
    QByteArray row(qsizetype(width) * 3, Qt::Uninitialized);
    for (int y = 0; y < image.height(); ++y) {
        const auto *pixels = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        char *out = row.data();
        for (int x = 0; x < width; ++x) {
            *out++ = char(qRed(pixels[x]));
            *out++ = char(qGreen(pixels[x]));
            *out++ = char(qBlue(pixels[x]));
        }
        file.write(row);
    }
}

void writeImage(const QString &folder, qint64 number, const QByteArray &format, const QImage &image)
{
    const QString path = QDir(folder).filePath(QStringLiteral("%1.%2").arg(number).arg(QString::fromLatin1(format)));
    if (format == "ppm")
        writePortablePixmap(path, image);
    else
        QImageWriter(path, format).write(image);
}

double peakResidentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments().mid(1);
    if (arguments.isEmpty()) {
        std::fprintf(stderr, "usage: render-bench FILE [--first N] [--last M] [--dpi D] [--cache-mb MB] [-o DIR]\n");
        return 2;
    }
    QElapsedTimer timer;
    timer.start();
    // Made first, as the window's is made before any document opens.
    const int workers = option(arguments, "--workers", QString::number(ConcurrentTaskQueue::defaultWorkerCount())).toInt();
    const qint64 cacheBytes = option(arguments, "--cache-mb", "256").toLongLong() << 20;
    RZPDFBackgroundPageRenderer renderer(workers, cacheBytes);
    const auto document = RZPDFDocument::create();
    const OpenResult opened = OpenPipeline(document).readFromURL(arguments.first());
    if (!opened.opened) {
        std::fprintf(stderr, "cannot open: %s\n", opened.error ? qPrintable(opened.error->oneLine()) : "");
        return 1;
    }
    const qint64 count = document->pageCount();
    const qint64 first = std::max<qint64>(1, option(arguments, "--first", "1").toLongLong());
    const qint64 last = std::min(count, option(arguments, "--last", QString::number(count)).toLongLong());
    const double scale = option(arguments, "--dpi", "150").toDouble() / 72;
    const QString folder = option(arguments, "-o");
    const QByteArray format = option(arguments, "--format", "png").toLatin1();
    qint64 delivered = 0;
    qint64 next = first;
    // Pages are asked for a few at a time, as the page view asks for those it shows while it
    // scrolls: all of them at once would time a queue of images waiting for this thread.
    std::function<void()> askNext = [&] {
        const qint64 number = next++;
        renderer.computeCache(document->pageAtIndex(number - 1), scale, nullptr, [&, number](const QImage &image) {
            // Written on pooled threads: this thread writing every page would time the writing.
            if (!folder.isEmpty())
                QThreadPool::globalInstance()->start([&, number, image] { writeImage(folder, number, format, image); });
            ++delivered;
            if (next <= last)
                askNext();
        });
    };
    while (next <= last && next < first + 2 * qint64(workers))
        askNext();
    while (renderer.pendingCount() > 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
    QThreadPool::globalInstance()->waitForDone();
    // A page that cannot be drawn is delivered as the placeholder the page view shows.
    const qint64 failed = std::max<qint64>(0, last - first + 1) - delivered;
    std::printf("pages %lld\nfailed %lld\nseconds %.3f\npeak-rss-mb %.1f\n", last - first + 1, failed,
                timer.elapsed() / 1000.0, peakResidentMegabytes());
    return 0;
}
