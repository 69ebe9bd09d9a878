/*
 * Runs the folvexdoc tool on PDFs the tests build and checks highlights and links from two sides:
 * the lines the tool prints and the annotations in the file it writes. Annotations are counted as
 * text, so the written files pass through qpdf first. Within a test the runs build on each other:
 * a later run takes an earlier run's output as its input, so their order matters.
 */
#include "ModelFixtures.h"

#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class TextMarkupLinksTest : public FolderTest
{
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(u"qpdf"_s).isEmpty())
            GTEST_SKIP() << "qpdf is needed to read the annotations written";
    }

    // Expands the object streams and compressed streams, so that entries such as /Subtype
    // /Highlight can be counted as plain text; "-" sends the result to standard output.
    static QString qdf(const QString &pdf)
    {
        return runProgram(u"qpdf"_s, {u"--qdf"_s, u"--object-streams=disable"_s, pdf, u"-"_s}).out;
    }
};

TEST_F(TextMarkupLinksTest, AHighlightOverThreePagesIsOneStepOfThreeAnnotations)
{
    std::vector<PdfBuilder::Page> pages(4);
    const QString in = file(u"four.pdf"_s, PdfBuilder::withPages(pages).build());
    const QString out = path(u"marked.pdf"_s);
    const ToolRun run = folvexdoc({u"highlight"_s, in, u"-o"_s, out, u"--from"_s, u"2"_s, u"1"_s, u"--to"_s, u"4"_s,
                                   u"3"_s, u"--color"_s, u"#ff0000"_s});
    ASSERT_EQ(run.status, 0) << qPrintable(run.err);
    EXPECT_EQ(run.out, u"markup 2 Highlight\nmarkup 3 Highlight\nmarkup 4 Highlight\nundo Highlight\n"_s);
    const QString written = qdf(out);
    EXPECT_EQ(written.count(u"/Subtype /Highlight"_s), 3);
    EXPECT_EQ(written.count(u"/QuadPoints"_s), 3);

    // The removal covers pages 2 and 3 of the marked file, so of the three highlights the one on
    // page 4 stays.
    const ToolRun struck = folvexdoc({u"highlight"_s, out, u"-o"_s, path(u"removed.pdf"_s), u"--from"_s, u"2"_s,
                                      u"0"_s, u"--to"_s, u"3"_s, u"2"_s, u"--remove"_s});
    ASSERT_EQ(struck.status, 0) << qPrintable(struck.err);
    EXPECT_EQ(struck.out, u"removed 2 Highlight\nremoved 3 Highlight\nundo Remove Markup\n"_s);
    EXPECT_EQ(qdf(path(u"removed.pdf"_s)).count(u"/Subtype /Highlight"_s), 1);
}

TEST_F(TextMarkupLinksTest, LinksAreMadeOnceFromAddressesInTheText)
{
    std::vector<PdfBuilder::Page> pages(1);
    // The tel: address drops the space of the number and keeps its hyphens.
    pages[0].content = "BT /F1 12 Tf 72 600 Td (See https://example.org/docs today) Tj 0 -20 Td (Call +1 650-253-0000 now) Tj ET";
    const QString in = file(u"links.pdf"_s, PdfBuilder::withPages(pages).build());
    const QString out = path(u"linked.pdf"_s);
    const ToolRun run = folvexdoc({u"links"_s, in, u"-o"_s, out, u"--twice"_s});
    ASSERT_EQ(run.status, 0) << qPrintable(run.err);
    EXPECT_EQ(run.out, u"link 1 https://example.org/docs\nlink 1 tel:+1650-253-0000\n"_s);
    EXPECT_EQ(qdf(out).count(u"/URI (https://example.org/docs)"_s), 1);
    EXPECT_EQ(qdf(out).count(u"/URI (tel:+1650-253-0000)"_s), 1);
    // Again on the saved file: the link is there already.
    const ToolRun again = folvexdoc({u"links"_s, out, u"-o"_s, path(u"again.pdf"_s)});
    ASSERT_EQ(again.status, 0) << qPrintable(again.err);
    EXPECT_EQ(again.out, QString());
    // A redaction over the address takes its link with it.
    const QString redacted = path(u"redacted.pdf"_s);
    // The lower edge at 590 lies between the two baselines, 600 and 580, so the rectangle starts
    // above the phone number's line.
    ASSERT_EQ(folvexdoc({u"redact"_s, out, u"-o"_s, redacted, u"--page"_s, u"1"_s, u"--rect"_s, u"90"_s, u"590"_s,
                         u"200"_s, u"615"_s})
                  .status,
              0);
    // The word stood both in the page's text and in the link's address, so its absence covers
    // both.
    EXPECT_FALSE(qdf(redacted).contains(u"example"_s));
}

} // namespace
