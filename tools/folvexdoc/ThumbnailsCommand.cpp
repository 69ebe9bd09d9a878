/*
 * Two commands render a set of pages to numbered PNG files and differ only in how they choose the
 * pages and each page's width. Both check their arguments, open the document, build a page list
 * and hand it to writeThumbnails with a width function. That function queues the pages with the
 * background renderer, runs the event loop until nothing is pending, and prints the sizes
 * afterwards. Each finished page is picked up from the renderer's cache by a callback, which
 * writes the file and records the size.
 */
#include "DocCommand.h"
#include "ExportArgs.h"
#include "OpenedDocument.h"

#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "render/PageDrawing.h"
#include "render/RZPDFBackgroundPageRenderer.h"

#include <QCoreApplication>
#include <QDir>
#include <QImageWriter>
#include <QSaveFile>
#include <functional>
#include <map>

namespace {

// Takes a page bound that counts from 1. A missing or empty option returns `absent` unchecked, so
// a caller can pass a value outside the valid range, such as -1, to mean "not given".
qsizetype takeBound(QStringList &arguments, const QString &name, qsizetype absent)
{
    const QString text = DocArgs::takeOption(arguments, name);
    if (text.isEmpty())
        return absent;
    bool ok = false;
    const qsizetype number = text.toLongLong(&ok);
    if (!ok || number < 1)
        throw DocUsageError{QStringLiteral("%1 needs a page number from 1").arg(name)};
    return number;
}

// QSaveFile writes to a temporary file and puts it at `path` only on commit. The chain stops at
// the first failure, and an uncommitted file is dropped when `file` is destroyed, so a failed
// write leaves no half-written PNG.
bool writePng(const QImage &image, const QString &path)
{
    QSaveFile file(path);
    QImageWriter writer(&file, "png");
    // Thumbnails are written many at a time: the quickest compression is plenty.
    writer.setCompression(1);
    return file.open(QIODevice::WriteOnly) && writer.write(image) && file.commit();
}

// Renders each page as a thumbnail `widthOf(page)` pixels wide through the background renderer,
// writes DIR/N.png (N from 1) and prints "N W H" per page in page order.
void writeThumbnails(const RZPDFDocument &document, const QList<std::shared_ptr<RZPDFPage>> &pages,
                     const std::function<double(const RZPDFPage &)> &widthOf, const QString &out)
{
    if (!QDir().mkpath(out))
        throw DocFailure{QStringLiteral("cannot make %1").arg(out)};
    RZPDFBackgroundPageRenderer renderer;
    // Keyed by page number, so the lines come out in page order even if the pages finish in
    // another order.
    std::map<qint64, QSize> written;
    bool failed = false;
    // Holds references to the locals of this function, so it must not run after the function
    // returns; the loop below waits for the pending work for that reason too. A thumbnail missing
    // from the cache counts as a failure, like a file that could not be written.
    const auto store = [&](const std::shared_ptr<RZPDFPage> &page) {
        const qint64 number = document.indexOfPage(page) + 1;
        const std::optional<QImage> thumbnail = renderer.cache().find(PageDrawing::thumbnailKey(*page));
        if (thumbnail && writePng(*thumbnail, QDir(out).filePath(QStringLiteral("%1.png").arg(number))))
            written[number] = thumbnail->size();
        else
            failed = true;
    };
    // One call per page, because a call takes a single width and widthOf may give each page its
    // own.
    for (const auto &page : pages)
        renderer.computeThumbnails({page}, widthOf(*page), std::nullopt, store);
    // Sleeps until an event arrives instead of spinning, then looks at the count again.
    while (renderer.pendingCount() > 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // One more pass for events already queued when the count reached zero, so that their effects
    // are in before the results are read.
    QCoreApplication::processEvents();
    for (const auto &[number, size] : written)
        writeLine(QStringLiteral("%1 %2 %3").arg(number).arg(size.width()).arg(size.height()));
    // The pages that did succeed have been printed by now. The count is compared as well as the
    // flag, to catch a page for which the callback never ran.
    if (failed || qsizetype(written.size()) != pages.size())
        throw DocFailure{QStringLiteral("some thumbnails could not be written to %1").arg(out)};
}

// Renders pages FIRST..LAST as thumbnails W pixels wide.
int runThumbnails(QStringList arguments, const OpenAnswers &answers)
{
    const QString widthText = DocArgs::takeOption(arguments, QStringLiteral("--width"));
    const qsizetype first = takeBound(arguments, QStringLiteral("--first"), 1);
    // -1 marks a missing --last, which becomes the page count once the document is open.
    qsizetype last = takeBound(arguments, QStringLiteral("--last"), -1);
    const QString out = DocArgs::takeOption(arguments, QStringLiteral("-o"));
    DocArgs::expectPositional(arguments, 1);
    bool numeric = false;
    const double width = widthText.toDouble(&numeric);
    if (!numeric || !(width >= 1) || width > PageDrawing::maximumPageSide || out.isEmpty())
        throw DocUsageError{QStringLiteral("thumbnails needs --width W (1 to 14400) and -o DIR")};
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    const qsizetype count = qsizetype(opened.document->pageCount());
    // In a document of 10 pages, both a missing --last and --last 50 give 10.
    last = last < 0 ? count : std::min(last, count);
    // The range takes a start from 0 and a length: pages 3 to 5 become (2, 3). A --first past the
    // end gives an empty list, which makes the folder, prints nothing and succeeds.
    const QList<std::shared_ptr<RZPDFPage>> pages = first <= last ? opened.document->pagesInRange(first - 1, last - first + 1)
                                                                  : QList<std::shared_ptr<RZPDFPage>>();
    writeThumbnails(*opened.document, pages, [width](const RZPDFPage &) { return width; }, out);
    return 0;
}

// Renders pages A..B as the thumbnail grid does, each with its longer side PX pixels.
int runThumbs(QStringList arguments, const OpenAnswers &answers)
{
    const QString range = DocArgs::takeOption(arguments, QStringLiteral("--pages"));
    const QString sideText = DocArgs::takeOption(arguments, QStringLiteral("--scale-to"));
    const QString out = DocArgs::takeOption(arguments, QStringLiteral("-o"));
    DocArgs::expectPositional(arguments, 1);
    bool numeric = false;
    const double side = sideText.toDouble(&numeric);
    if (!numeric || !(side >= 1) || side > PageDrawing::maximumPageSide || out.isEmpty() || range.isEmpty())
        throw DocUsageError{QStringLiteral("thumbs needs --pages A-B, --scale-to PX (1 to 14400) and -o DIR")};
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    const auto indexes = ExportArgs::pageIndexes(range, *opened.document);
    if (!indexes)
        throw DocFailure{QStringLiteral("the document has no pages %1").arg(range)};
    QList<std::shared_ptr<RZPDFPage>> pages;
    for (const qint64 index : *indexes)
        pages.append(opened.document->pageAtIndex(index));
    // The renderer is given a width, so the longer side has to be turned into one. A wide or
    // square page uses `side` itself; a page of 600 by 800 with side 200 gets 200 * 600 / 800 =
    // 150. The height test keeps the division from a zero height, and the floor of 1 keeps a very
    // narrow page at least one pixel wide.
    const auto widthOf = [side](const RZPDFPage &page) {
        const QSizeF size = page.bounds().size();
        return size.width() >= size.height() || size.height() <= 0 ? side : std::max(1.0, side * size.width() / size.height());
    };
    writeThumbnails(*opened.document, pages, widthOf, out);
    return 0;
}

const DocCommand thumbnailsCommand("thumbnails", "thumbnails FILE --width W [--first N] [--last M] -o DIR",
                                   "page thumbnails W pixels wide as DIR/N.png, through the background renderer",
                                   runThumbnails);
const DocCommand thumbsCommand("thumbs", "thumbs FILE --pages A-B --scale-to PX -o DIR",
                               "thumbnails with their longer side PX as DIR/N.png, as the thumbnail grid makes them",
                               runThumbs);

} // namespace
