/*
 * Checks how the tool reads page content into a structure and writes it back. The structure
 * command's listing is compared with expected lines, and roundtrip's output is opened again with
 * the library to inspect each page's Contents. Pages that can be read come back as an array of one
 * compressed stream, while a page that cannot be read keeps its bytes. A second roundtrip must
 * change nothing more.
 */
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/syntax/QBPDFUtilities.h>
#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include "support/PdfBuilder.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Two pages: the first with its content split over two streams, the second with one.
QByteArray twoPages()
{
    PdfBuilder pdf = PdfBuilder::withPages(
        {{612, 792, "q 1 0 0 1 10 10 cm 0 0 m 50 50 l S Q"}, {612, 792, "BT /F1 12 Tf 72 700 Td (Two) Tj ET"}});
    // Object 4 is the first page, set again so that its Contents lists stream 5 from the builder
    // and the new stream 8.
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
               "/Contents [5 0 R 8 0 R] >>");
    pdf.setStream(8, "", "BT /F1 24 Tf 72 600 Td (One) Tj ET");
    return pdf.build();
}

} // namespace

TEST(QbpdftoolStructure, OneNodePerLineIndentedByDepth)
{
    const auto run = runQbpdftool({u"structure"_s, u"{in}"_s, u"--page"_s, u"1"_s}, twoPages());
    ASSERT_TRUE(run);
    EXPECT_EQ(run->exitCode, 0) << run->output.constData();
    // The nodes run on from stream 5 into stream 8 as one content. What stands between q and Q, or
    // BT and ET, is indented by two spaces under a substream, and the path's operators m, l and S
    // share one node.
    const QByteArray expected = "pushGS q\n"
                                "substream\n"
                                "  cm 1 0 0 1 10 10 cm\n"
                                "  path 0 0 m 50 50 l S\n"
                                "popGS Q\n"
                                "beginText BT\n"
                                "substream\n"
                                "  font /F1 24 Tf\n"
                                "  td 72 600 Td\n"
                                "  showText (One) Tj\n"
                                "endText ET\n";
    EXPECT_TRUE(run->output.contains(expected)) << run->output.constData();
}

TEST(QbpdftoolStructure, PageOutOfRangeOrMissing)
{
    // A well-formed command for page 3 of two fails with 1, while leaving out the page option is a
    // usage error with 2.
    const auto beyond = runQbpdftool({u"structure"_s, u"{in}"_s, u"--page"_s, u"3"_s}, twoPages());
    ASSERT_TRUE(beyond);
    EXPECT_EQ(beyond->exitCode, 1);
    const auto usage = runQbpdftool({u"structure"_s, u"{in}"_s}, twoPages());
    ASSERT_TRUE(usage);
    EXPECT_EQ(usage->exitCode, 2);
}

TEST(QbpdftoolRoundtrip, EveryPageGetsOneStreamOfItsStructure)
{
    const auto run = runQbpdftool({u"roundtrip"_s, u"{in}"_s, u"{out}"_s}, twoPages());
    ASSERT_TRUE(run);
    ASSERT_EQ(run->exitCode, 0) << run->output.constData();
    if (const auto check = runTool(u"qpdf"_s, {u"--check"_s, u"{in}"_s}, run->outputFile)) {
        EXPECT_EQ(check->exitCode, 0) << check->output.constData();
    }
    const auto document = QBPDFDocument::initWithData(run->outputFile);
    ASSERT_TRUE(document);
    ASSERT_EQ(document->pages().size(), 2);
    QList<QByteArray> contents;
    for (const auto &page : document->pages()) {
        const auto entry = page->pageDictionary()->object(u"Contents"_s);
        ASSERT_TRUE(entry && entry->objectType() == QBPDFObjectTypeArray);
        // The first page came in with two streams, so a single entry shows that they were joined.
        ASSERT_EQ(entry->arrayValue().size(), 1);
        const auto stream = entry->arrayValue().first()->resolvedStream();
        ASSERT_TRUE(stream);
        EXPECT_EQ(QBPDFStringValueOf(stream->object(u"Filter"_s)), u"FlateDecode"_s);
        contents.append(stream->decodedData()->data());
    }
    // "(One) Tj" came from stream 8 and "50 50 l" from stream 5, so both halves of the first page
    // must be in the one stream.
    EXPECT_TRUE(contents[0].contains("(One) Tj")) << contents[0].constData();
    EXPECT_TRUE(contents[0].contains("50 50 l")) << contents[0].constData();
    EXPECT_TRUE(contents[1].contains("(Two) Tj")) << contents[1].constData();

    // Written once more, the content comes back byte for byte.
    const auto again = runQbpdftool({u"roundtrip"_s, u"{in}"_s, u"{out}"_s}, run->outputFile);
    // The first pass may respell the content, so the second is compared with the first pass's
    // output and not with the input.
    ASSERT_TRUE(again);
    ASSERT_EQ(again->exitCode, 0);
    const auto second = QBPDFDocument::initWithData(again->outputFile);
    ASSERT_TRUE(second);
    for (int i = 0; i < 2; ++i) {
        const auto entry = second->pages().at(i)->pageDictionary()->object(u"Contents"_s);
        EXPECT_EQ(entry->arrayValue().first()->resolvedStream()->decodedData()->data(), contents[i]);
    }
}

TEST(QbpdftoolRoundtrip, PageThatCannotBeReadKeepsItsContent)
{
    // The property dictionary of BDC has the key /A without a value, which makes this page
    // unreadable for the tool.
    const QByteArray unreadable = "BT /F1 12 Tf (a) Tj ET /Span << /A >> BDC EMC";
    const auto run = runQbpdftool({u"roundtrip"_s, u"{in}"_s, u"{out}"_s},
                                  PdfBuilder::withPages({{612, 792, unreadable}, {612, 792, "0 0 m 5 5 l S"}}).build());
    ASSERT_TRUE(run);
    // One unreadable page does not fail the run, and the page after it is still rewritten.
    ASSERT_EQ(run->exitCode, 0) << run->output.constData();
    const auto document = QBPDFDocument::initWithData(run->outputFile);
    ASSERT_TRUE(document);
    const auto kept = document->pages().at(0)->pageDictionary()->object(u"Contents"_s);
    // The kept entry resolves straight to a stream, unlike the array that a rewritten page gets.
    ASSERT_TRUE(kept && kept->resolvedStream());
    EXPECT_EQ(kept->resolvedStream()->decodedData()->data(), unreadable);
    const auto rewritten = document->pages().at(1)->pageDictionary()->object(u"Contents"_s);
    ASSERT_TRUE(rewritten && rewritten->objectType() == QBPDFObjectTypeArray);
}
