/*
 * Checks how log lines are recorded for a document and capped when they repeat. qbpdf::logLine
 * writes to the message handler, read here through LogCapture, and also records into the
 * DocumentDiagnostics of the innermost LogScope on the calling thread that has one, with that
 * scope's location. The first test damages a cross-reference table to bring out the lines of a
 * failed opening, the second repeats one bad operator in a page, and the others drive scopes and
 * threads directly.
 */
#include "document/DocumentDiagnostics.h"
#include "document/QBPDFDocumentDetail.h"
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include "support/LogScope.h"
#include "support/Log.h"
#include "support/LogCapture.h"
#include "support/PdfBuilder.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;
using qbpdf::Diagnostic;
using qbpdf::DocumentDiagnostics;
using qbpdf::LogScope;

namespace {

constexpr int kRepeatLimit = DocumentDiagnostics::kRepeatLimit;

// %1 takes the repeated line. The count is spelled out, while the tests loop on kRepeatLimit, so
// the two must agree.
const QString kSummary = u"%1 ... repeated 20 times; further repeats are not logged"_s;

// `pdf` with its cross-reference entry for the object at `currentOffset` pointing at `offset`
// instead (empty when no entry has that offset).
QByteArray withEntryOffset(const QByteArray &pdf, qint64 currentOffset, qint64 offset)
{
    // An entry is 10 digits plus 8 more bytes, so 15 becomes "0000000015 00000 n". Replacing 18
    // bytes by 18 leaves the other offsets in the file valid.
    const auto entry = [](qint64 value) { return QByteArray::number(value).rightJustified(10, '0') + " 00000 n"; };
    QByteArray damaged = pdf;
    // Searched from the end, where the table stands, so that equal text earlier in the file is not
    // hit.
    const qsizetype at = damaged.lastIndexOf(entry(currentOffset));
    return at < 0 ? QByteArray() : damaged.replace(at, 18, entry(offset));
}

QList<Diagnostic> withText(const QList<Diagnostic> &diagnostics, const QString &text)
{
    QList<Diagnostic> matching;
    for (const Diagnostic &diagnostic : diagnostics) {
        if (diagnostic.text == text)
            matching.append(diagnostic);
    }
    return matching;
}

}

TEST(DocumentDiagnostics, DamagedCrossReferenceOpensRepairedAndListsWhatWasFound)
{
    PdfBuilder pdf = PdfBuilder::withPages(2);
    const QByteArray intact = pdf.build();
    // The intact file opens without repair or diagnostics, so what is found below comes from the
    // one changed entry.
    const auto clean = QBPDFDocument::initWithData(intact);
    ASSERT_TRUE(clean);
    EXPECT_FALSE(qbpdf::documentDetail(*clean).wasRepaired());
    EXPECT_TRUE(clean->diagnostics().isEmpty());

    // The Pages entry points into page content, where no object starts: the table is damaged.
    const qint64 wrong = intact.indexOf("olvex");
    const QByteArray damaged = withEntryOffset(intact, pdf.offsetOf(2), wrong);
    ASSERT_FALSE(damaged.isEmpty());

    // The capture has to start before the opening, since the lines of the failed first attempt are
    // compared too.
    LogCapture log;
    const auto document = QBPDFDocument::initWithData(damaged);
    ASSERT_TRUE(document);
    EXPECT_TRUE(qbpdf::documentDetail(*document).wasRepaired());
    EXPECT_EQ(qbpdf::documentDetail(*document).openAttempt(), 2);
    EXPECT_EQ(document->pages().size(), 2);

    const QList<Diagnostic> found = document->diagnostics();
    const QString failure = u"Exception: FolvexParseFailure: Object 2 0 is not at its cross-reference offset %1"_s.arg(wrong);
    ASSERT_EQ(withText(found, failure).size(), 1) << "what made the first attempt fail is kept";
    // The failure of a whole attempt belongs to no object, so its location is the default one.
    EXPECT_EQ(withText(found, failure).first().location, qbpdf::LogLocation{});

    // Every recorded line went to the message handler unchanged, in the same order.
    QStringList texts;
    for (const Diagnostic &diagnostic : found)
        texts.append(diagnostic.text);
    EXPECT_EQ(texts, log.lines());
}

TEST(DocumentDiagnostics, RepeatedLinesOfOnePageAreCappedWithOneSummary)
{
    // With a limit of 20 this draws the missing object 30 times, which leaves 20 equal lines and
    // one summary, 21 in all.
    const QByteArray content = QByteArray("/Missing Do ").repeated(kRepeatLimit + 10);
    const auto document = QBPDFDocument::initWithData(PdfBuilder::withPages({PdfBuilder::Page{.content = content}}).build());
    ASSERT_TRUE(document);
    const auto page = document->pages().first();

    // Started after the opening, so the log holds just what parsing the page writes.
    LogCapture log;
    page->parseContent();
    const QString line = u"illegal xobject with name \"Missing\" was encountered on document page 0, skipping it."_s;
    QStringList expected(kRepeatLimit, line);
    expected.append(kSummary.arg(line));
    EXPECT_EQ(log.lines(), expected);

    const QList<Diagnostic> found = document->diagnostics();
    ASSERT_EQ(found.size(), kRepeatLimit + 1);
    EXPECT_EQ(found.last().text, kSummary.arg(line));
    // The summary carries the page's object number like the lines it stands for.
    for (const Diagnostic &diagnostic : found)
        EXPECT_EQ(diagnostic.location.objectNumber, page->objectNumber());
    EXPECT_FALSE(qbpdf::documentDetail(*document).wasRepaired());

    // The count is kept with the document, not with one parse, so a second parse adds neither
    // lines nor another summary.
    log.clear();
    page->parseContent();
    EXPECT_TRUE(log.lines().isEmpty()) << "the summary is written once per document";
}

TEST(DocumentDiagnostics, WithoutAScopeLinesAreWrittenAsBefore)
{
    DocumentDiagnostics diagnostics;
    LogCapture log;
    const QString line = u"Missing object (0 offset)"_s;
    // Five lines above the limit: without a scope there is no document to count for, so no line is
    // held back.
    for (int i = 0; i < kRepeatLimit + 5; ++i)
        qbpdf::logLine(line);
    EXPECT_EQ(log.lines(), QStringList(kRepeatLimit + 5, line));
    EXPECT_TRUE(diagnostics.recorded().isEmpty());

    // A scope without a sink (a reader without a document) changes nothing either.
    log.clear();
    {
        const LogScope scope(nullptr, {.objectNumber = 7});
        qbpdf::logLine(line);
    }
    EXPECT_EQ(log.lines(), QStringList{line});
}

TEST(DocumentDiagnostics, ScopesNestAndEndWithTheirThread)
{
    DocumentDiagnostics outer;
    DocumentDiagnostics inner;
    {
        const LogScope outerScope(&outer);
        {
            const LogScope innerScope(&inner, {7, 120});
            // A scope without a sink does not hide the one around it: "inner" is still recorded in
            // `inner`, with the location {7, 120} of that scope.
            const LogScope withoutSink(nullptr);
            qbpdf::logLine(u"inner"_s);
            // Another thread has no scope of its own: its line goes to no document.
            std::thread([] { qbpdf::logLine(u"other thread"_s); }).join();
        }
        qbpdf::logLine(u"outer"_s);
    }
    qbpdf::logLine(u"none"_s);
    EXPECT_EQ(inner.recorded(), (QList<Diagnostic>{{u"inner"_s, {7, 120}}}));
    EXPECT_EQ(outer.recorded(), (QList<Diagnostic>{{u"outer"_s, {}}}));
}

TEST(DocumentDiagnostics, ThreadsLoggingForOneDocumentShareItsCap)
{
    DocumentDiagnostics diagnostics;
    LogCapture log;
    const QString line = u"Expected stream of type XRef"_s;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            // Scopes hold for one thread, so each thread opens its own on the shared diagnostics.
            const LogScope scope(&diagnostics, {.objectNumber = 3});
            for (int i = 0; i < kRepeatLimit; ++i)
                qbpdf::logLine(line);
        });
    }
    // The threads use `diagnostics` and `line` by reference, and the counts are final only after
    // the joins.
    for (std::thread &thread : threads)
        thread.join();
    // Four threads write 4 * kRepeatLimit lines, yet the limit and the single summary hold for
    // them together, not per thread.
    EXPECT_EQ(log.lines().count(line), kRepeatLimit);
    EXPECT_EQ(log.lines().count(kSummary.arg(line)), 1);
    EXPECT_EQ(log.lines().size(), kRepeatLimit + 1);
    EXPECT_EQ(diagnostics.recorded().size(), kRepeatLimit + 1);
}
