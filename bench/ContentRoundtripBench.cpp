// Parses the content of every page of the given files into its structure and writes it back,
// timing both in CPU time inside the process (content decoding and opening are not timed),
// and checks that every non-white-space byte of the content comes back exactly once, in order
// (numbers compared by value, see comparableBytes). Run by bench/compare-roundtrip.
//
// Usage: content-roundtrip-bench [--repeat N] FILE...   (N at least 2, 5 when not given)
// Prints one "coverage" line per page whose bytes differ, then the summary lines: the rates of
// the first pass, whose trees are built on memory the process has not used before, apart from
// those of the later passes, and how fast this machine gives a process fresh memory. Rates are
// of the decoded bytes a parse reads: the page's streams and those of the forms it draws (a
// form drawn twice is read twice), which on real files can be several times the page's own.

#include "ThreadCpuTime.h"

#include <QBPDFKit/content/QBPDFStreamStructure.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/syntax/QBPDFUtilities.h>
#include <QBPDFKit/codecs/QBPDFLazyData.h>

#include <QGuiApplication>
#include <QRegularExpression>
#include <cstdio>
#include <cstring>
#include <sys/mman.h>

namespace {

bool isWhiteSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

bool isDelimiter(char c)
{
    return std::strchr("()<>[]{}/%", c) != nullptr;
}

// A token of regular characters that reads wholly as a PDF number.
bool isNumber(QByteArrayView token)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    return number.match(QLatin1StringView(token)).hasMatch();
}

// The content's non-white-space bytes in order, with one normalisation: a number token is
// compared by its value to six decimals, since the matrices of cm and Tm are written from their
// values, not from the page's text (".75" and "0.750000" are the same operand). Numbers are
// marked off with '#' so that "0 0" and "00" stay apart; the bytes of literal strings, names
// and comments are taken as they are.
QByteArray comparableBytes(const QByteArray &bytes)
{
    QByteArray kept;
    kept.reserve(bytes.size());
    qsizetype i = 0;
    while (i < bytes.size()) {
        const char c = bytes[i];
        if (isWhiteSpace(c)) {
            ++i;
        } else if (c == '(') {
            // A literal string up to its balancing parenthesis, escapes included.
            int depth = 0;
            for (; i < bytes.size(); ++i) {
                const char s = bytes[i];
                if (!isWhiteSpace(s))
                    kept += s;
                if (s == '\\' && i + 1 < bytes.size()) {
                    kept += bytes[++i];
                    continue;
                }
                depth += s == '(' ? 1 : s == ')' ? -1 : 0;
                if (depth == 0) {
                    ++i;
                    break;
                }
            }
        } else if (isDelimiter(c) && c != '/') {
            kept += c;
            ++i;
        } else {
            // A name (its slash and regular characters) or a token of regular characters.
            const qsizetype start = i;
            i += c == '/' ? 1 : 0;
            while (i < bytes.size() && !isWhiteSpace(bytes[i]) && !isDelimiter(bytes[i]))
                ++i;
            const QByteArrayView token(bytes.constData() + start, i - start);
            if (c != '/' && isNumber(token))
                kept += '#' + qbpdf::trimmedFloatBytes(QBPDFObjectStrToFloat(token));
            else
                kept += token;
        }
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
    return "at comparable byte " + QByteArray::number(at) + " of " + QByteArray::number(original.size()) + "/" +
           QByteArray::number(written.size()) + ": original [" + original.mid(from, 40).toPercentEncoding(" /[]()<>") +
           "] written [" + written.mid(from, 40).toPercentEncoding(" /[]()<>") + "]";
}

// A stopwatch on the thread's processor time.
class CpuTimer
{
public:
    CpuTimer() { restart(); }
    void restart() { m_start = now(); }
    qint64 nsecsElapsed() const { return now() - m_start; }

private:
    static qint64 now() { return qint64(threadCpuMilliseconds() * 1e6); }
    qint64 m_start = 0;
};

struct Totals
{
    qint64 contentBytes = 0;
    qint64 parsedBytes = 0;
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
        CpuTimer timer;
        page->streamStructure(); // first use: the page's fonts are made, then the content parsed
        totals.firstUseNanoseconds += timer.nsecsElapsed();
        // The first parse's tree is freed after the timing, not inside the parse.
        auto firstStructure = page->streamStructure();
        timer.restart();
        page->parseContent(); // the parse alone, with the fonts made
        totals.parseNanoseconds += timer.nsecsElapsed();
        // The bytes the parse read: the page's streams and those of the forms it draws.
        totals.parsedBytes += qint64(page->cacheCost());
        firstStructure.reset();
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
        } else if (const QByteArray originalBytes = comparableBytes(original), writtenBytes = comparableBytes(written);
                   originalBytes == writtenBytes) {
            ++totals.exact;
        } else {
            ++totals.differing;
            std::printf("coverage %s page %d %s\n", qPrintable(path), int(page->pageNumber()) + 1,
                        firstDifference(originalBytes, writtenBytes).constData());
        }
    }
}

// How fast this machine hands a process memory it has not touched before: a page's first
// write costs a fault and the page's clearing (on a virtual machine, often the host's backing
// too). The first pass's trees are built on such memory; later passes reuse what the parse
// arena kept. Mapped with huge-page advice, as the arena maps large chunks.
double freshMemoryMegabytesPerSecond()
{
    constexpr std::size_t size = 64 << 20;
    void *memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return 0;
    madvise(memory, size, MADV_HUGEPAGE);
    CpuTimer timer;
    auto *bytes = static_cast<volatile char *>(memory);
    for (std::size_t at = 0; at < size; at += 4096)
        bytes[at] = 1;
    const qint64 nanoseconds = timer.nsecsElapsed();
    munmap(memory, size);
    return nanoseconds > 0 ? double(size) / 1e6 * 1e9 / double(nanoseconds) : 0.0;
}

void printRates(const char *label, const Totals &totals)
{
    const double megabytes = double(totals.parsedBytes) / 1e6;
    const auto rate = [megabytes](qint64 nanoseconds) { return nanoseconds > 0 ? megabytes * 1e9 / double(nanoseconds) : 0.0; };
    std::printf("%s: parse %.1f MB/s, parse+serialise %.1f MB/s, first use with fonts made %.1f MB/s\n", label,
                rate(totals.parseNanoseconds), rate(totals.parseNanoseconds + totals.serialiseNanoseconds),
                rate(totals.firstUseNanoseconds));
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
        repeats = std::max(2, arguments.at(1).toInt());
        arguments = arguments.mid(2);
    }
    const double freshMemoryRate = freshMemoryMegabytesPerSecond();
    Totals first, later;
    for (int pass = 0; pass < repeats; ++pass) {
        for (const QString &path : arguments)
            runFile(path, pass == 0, pass == 0 ? first : later);
    }

    std::printf("coverage: %d pages, %d exact, %d differing, %d unusable\n", first.pages, first.exact, first.differing,
                first.unusable);
    std::printf("throughput on %.2f MB of decoded page content, %.2f MB parsed with the forms it draws, %d passes:\n",
                double(first.contentBytes) / 1e6, double(first.parsedBytes) / 1e6, repeats);
    printRates("  first pass (fresh memory)", first);
    printRates("  later passes (memory reused)", later);
    std::printf("  fresh memory on this machine: first touch at %.0f MB/s\n", freshMemoryRate);
    return 0;
}
