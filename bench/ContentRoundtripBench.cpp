// Parses the content of every page of the given files into its structure and writes it back,
// timing both inside the process (content decoding and opening are not timed), and checks that every non-white-space byte of the content
// comes back exactly once, in order. Run by bench/compare-roundtrip.
//
// Usage: content-roundtrip-bench [--repeat N] FILE...
// Prints one "coverage" line per page whose bytes differ, then the summary lines.

#include "content/QBPDFStreamStructure.h"
#include "document/QBPDFDocument.h"
#include "objects/QBPDFObjectDictionary.h"
#include "objects/QBPDFObjectStream.h"
#include "page/QBPDFPage.h"
#include "streams/QBPDFLazyData.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <cstdio>

namespace {

bool isWhiteSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

QByteArray withoutWhiteSpace(const QByteArray &bytes)
{
    QByteArray kept;
    kept.reserve(bytes.size());
    for (const char c : bytes) {
        if (!isWhiteSpace(c))
            kept += c;
    }
    return kept;
}

// The page's content streams decoded, in order, each ended by a line feed.
QByteArray pageContent(const std::shared_ptr<QBPDFPage> &page)
{
    const auto contents = page->pageDictionary()->object(QStringLiteral("Contents"));
    QBPDFArrayList streams;
    if (contents && contents->objectType() == QBPDFObjectTypeArray)
        streams = contents->arrayValue();
    else if (contents)
        streams = {QBPDFObjectPtr(contents)};
    QByteArray content;
    for (const QBPDFObjectPtr &entry : streams) {
        if (const auto stream = entry ? entry->resolvedStream() : nullptr)
            content += stream->decodedData()->data() + '\n';
    }
    return content;
}

// Where two byte sequences first differ, with a little context of each.
QByteArray firstDifference(const QByteArray &original, const QByteArray &written)
{
    qsizetype at = 0;
    while (at < original.size() && at < written.size() && original[at] == written[at])
        ++at;
    const qsizetype from = std::max<qsizetype>(0, at - 20);
    return "at non-white byte " + QByteArray::number(at) + " of " + QByteArray::number(original.size()) + "/" +
           QByteArray::number(written.size()) + ": original [" + original.mid(from, 40).toPercentEncoding(" /[]()<>") +
           "] written [" + written.mid(from, 40).toPercentEncoding(" /[]()<>") + "]";
}

struct Totals
{
    qint64 contentBytes = 0;
    qint64 firstUseNanoseconds = 0;
    qint64 parseNanoseconds = 0;
    qint64 serialiseNanoseconds = 0;
    int pages = 0;
    int exact = 0;
    int unusable = 0;
    int differing = 0;
};

// One pass over the file, opened afresh so that every page parses on first use as it does in
// the application; the coverage is counted on the first pass only.
void runFile(const QString &path, bool firstPass, Totals &totals)
{
    QString error;
    const auto document = QBPDFDocument::initWithURL(path, {}, &error);
    if (!document) {
        if (firstPass)
            std::printf("open failed %s: %s\n", qPrintable(path), qPrintable(error));
        return;
    }
    for (const auto &page : document->pages()) {
        const QByteArray original = pageContent(page); // decoded before the timing starts
        QElapsedTimer timer;
        timer.start();
        page->streamStructure(); // first use: the page's fonts are made, then the content parsed
        totals.firstUseNanoseconds += timer.nsecsElapsed();
        timer.restart();
        page->parseContent(); // the parse alone, with the fonts made
        totals.parseNanoseconds += timer.nsecsElapsed();
        const auto structure = page->streamStructure();
        const bool unusable = !structure || structure->isUnusable();
        QByteArray written;
        if (!unusable) {
            timer.restart();
            written = structure->streamData();
            totals.serialiseNanoseconds += timer.nsecsElapsed();
            totals.contentBytes += original.size();
        }
        if (!firstPass)
            continue;
        ++totals.pages;
        if (unusable) {
            ++totals.unusable;
            std::printf("unusable %s page %d\n", qPrintable(path), int(page->pageNumber()) + 1);
        } else if (const QByteArray originalBytes = withoutWhiteSpace(original), writtenBytes = withoutWhiteSpace(written);
                   originalBytes == writtenBytes) {
            ++totals.exact;
        } else {
            ++totals.differing;
            std::printf("coverage %s page %d %s\n", qPrintable(path), int(page->pageNumber()) + 1,
                        firstDifference(originalBytes, writtenBytes).constData());
        }
    }
}
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    int repeats = 5;
    if (arguments.size() >= 2 && arguments.first() == QLatin1String("--repeat")) {
        repeats = std::max(1, arguments.at(1).toInt());
        arguments = arguments.mid(2);
    }
    Totals totals;
    for (int pass = 0; pass < repeats; ++pass) {
        for (const QString &path : arguments)
            runFile(path, pass == 0, totals);
    }

    const double megabytes = double(totals.contentBytes) / 1e6;
    const auto rate = [megabytes](qint64 nanoseconds) { return nanoseconds > 0 ? megabytes * 1e9 / double(nanoseconds) : 0.0; };
    std::printf("coverage: %d pages, %d exact, %d differing, %d unusable\n", totals.pages, totals.exact,
                totals.differing, totals.unusable);
    std::printf("throughput: %.2f MB of decoded content (%d passes): parse %.1f MB/s, parse+serialise %.1f MB/s, "
                "first use with fonts made %.1f MB/s\n",
                megabytes, repeats, rate(totals.parseNanoseconds), rate(totals.parseNanoseconds + totals.serialiseNanoseconds),
                rate(totals.firstUseNanoseconds));
    return 0;
}
