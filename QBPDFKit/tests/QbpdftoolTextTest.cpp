/*
 * Runs the text command of the tool on PDFs assembled in memory and checks exit code and printed
 * text together. Each page is small enough that its expected text follows from its content stream:
 * positions, filters, fonts, character maps and text rise. The builders number objects by hand, so
 * a page, its fonts and its content refer to each other by fixed numbers. Several tests end by
 * reading the same file with pdftotext; this comes after the tool's own checks, so where pdftotext
 * is missing the test is skipped only once those have run.
 */
#include "codecs/QBPDFZlib.h"
#include "support/FilterEncoders.h"
#include "support/PdfBuilder.h"
#include "support/TestCorpus.h"
#include "support/ToolRun.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(QbpdftoolText, PagesInReadingOrderSeparatedByFormFeeds)
{
    // The first page shows "two" at y 50 and then moves up 100 to show "one" at y 150. Output
    // beginning with "one" therefore shows that lines are ordered by position, not by their order
    // in the content stream. The third page is empty but still counts as a page.
    const QByteArray pdf = PdfBuilder::withPages({{300, 300, "BT /F1 12 Tf 10 50 Td (two) Tj 0 100 Td (one) Tj ET"},
                                                  {300, 300, "BT /F1 12 Tf 10 50 Td (three) Tj ET"},
                                                  {300, 300, ""}})
                               .build();
    // Three pages give two form feeds, because one stands between pages and none after the last. A
    // --last beyond the end is accepted: 2 to 9 prints pages 2 and 3. A --first beyond the end
    // fails with 1, while a page number that can never be valid is refused with 2.
    const struct
    {
        QStringList options;
        int exitCode;
        // Looked for anywhere in the captured output, so one field serves for page text and for
        // error messages.
        QByteArray output;
    } cases[] = {
        {{}, 0, "one\ntwo\n\fthree\n\f"},
        {{"--page", "2"}, 0, "three\n"},
        {{"--first", "2", "--last", "9"}, 0, "three\n\f"},
        {{"--last", "1"}, 0, "one\ntwo\n"},
        {{"--first", "4"}, 1, "in.pdf: the document has no page 4"},
        {{"--page", "0"}, 2, "--page must be a page number from 1"},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.options.join(u' ').toStdString());
        const auto run = runQbpdftool(QStringList{"text", "{in}"} + entry.options, pdf);
        // A fatal check, since the lines below dereference the result.
        ASSERT_TRUE(run);
        EXPECT_EQ(run->exitCode, entry.exitCode) << run->output.constData();
        EXPECT_TRUE(run->output.contains(entry.output)) << run->output.constData();
    }
}

namespace {

// One page for each (filters, encoded content) pair: Helvetica as /F1, each page's content
// stream stored under its filters.
QByteArray pagesUnderFilters(const QList<std::pair<QByteArray, QByteArray>> &encodings)
{
    PdfBuilder pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    QByteArray kids;
    // Objects 1 to 3 are the catalog, the page tree and the shared font. Each encoding then takes
    // two numbers, page and content: the first is 4 and 5, the second 6 and 7.
    quint32 number = 4;
    for (const auto &[filter, data] : encodings) {
        kids += QByteArray::number(number) + " 0 R ";
        pdf.set(number, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Resources << /Font << /F1 3 0 R >> >> "
                        "/Contents " + QByteArray::number(number + 1) + " 0 R >>");
        // An empty filter name leaves out the /Filter entry altogether, so the data is stored as
        // plain content.
        pdf.setStream(number + 1, filter.isEmpty() ? QByteArray() : "/Filter " + filter, data);
        number += 2;
    }
    // Set after the loop because /Kids and /Count depend on the pages made there; objects carry
    // explicit numbers, so the page tree can still be object 2.
    pdf.set(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(encodings.size()) + " >>");
    return pdf.build();
}

std::optional<ToolRun> qbpdftoolText(const QByteArray &pdf)
{
    return runQbpdftool({"text", "{in}"}, pdf);
}

} // namespace

TEST(QbpdftoolText, EveryStandardFilterGivesTheSameText)
{
    // The long stretch of blanks sits between two operands, where it changes nothing on the page.
    // It gives the encoders repetition to work on: a run-length code covers at most 128 equal
    // bytes, so this stretch needs more than one.
    const QByteArray content = "BT /F1 14 Tf 20 250 Td (Filters keep the text) Tj 0 -20 Td (on every page alike.) Tj ET\n"
                               "0 0 1 rg 20 20 360 " + QByteArray(200, ' ') + "100 re f";
    // A filter array lists the decoding order, so the encoders nest the other way round: for
    // [/ASCIIHexDecode /LZWDecode] the content is LZW-encoded first and the hex goes outermost.
    const QList<std::pair<QByteArray, QByteArray>> encodings{
        {"/FlateDecode", qbpdf::deflateData(content)},
        {"/LZWDecode", encodeLZW(content)},
        {"/ASCIIHexDecode", encodeHex(content)},
        {"/RunLengthDecode", encodeRunLength(content)},
        {"[/ASCIIHexDecode /LZWDecode]", encodeHex(encodeLZW(content))},
        {"[/RunLengthDecode /FlateDecode]", encodeRunLength(qbpdf::deflateData(content))},
    };
    const QByteArray pdf = pagesUnderFilters(encodings);
    const auto run = qbpdftoolText(pdf);
    ASSERT_TRUE(run);
    ASSERT_EQ(run->exitCode, 0) << run->output.constData();
    // Form feeds only separate pages, so six pages hold five of them and split into exactly six
    // parts.
    const QList<QByteArray> pages = run->output.split('\f');
    ASSERT_EQ(pages.size(), encodings.size()) << run->output.constData();
    EXPECT_TRUE(pages.first().contains("Filters keep the text")) << pages.first().constData();
    // Standard error, which the run captures too, may follow the last page.
    for (qsizetype index = 1; index < pages.size(); ++index) {
        // Only the last part can have messages behind it, so only that one is cut to the length of
        // the first page; the others must match in full.
        const QByteArray page = index + 1 < pages.size() ? pages[index] : pages[index].left(pages.first().size());
        EXPECT_EQ(page.toStdString(), pages.first().toStdString()) << encodings[index].first.constData();
    }

    const auto peer = runTool(u"pdftotext"_s, {u"{in}"_s, u"-"_s}, pdf);
    if (!peer)
        GTEST_SKIP() << "pdftotext is not installed";
    const QList<QByteArray> peerPages = peer->output.split('\f');
    // Counts the encodings rather than the parts, as pdftotext ends every page with a form feed
    // and so leaves an extra empty part. A page missing from its output reads as empty through
    // value() and fails the check instead of being accessed out of range.
    for (qsizetype index = 0; index < encodings.size(); ++index) {
        EXPECT_TRUE(peerPages.value(index).contains("Filters keep the text")) << encodings[index].first.constData();
        EXPECT_TRUE(peerPages.value(index).contains("on every page alike.")) << encodings[index].first.constData();
    }
}

TEST(QbpdftoolText, ContentThatCannotBeDecodedFailsTheRun)
{
    const QByteArray content = "BT /F1 14 Tf 20 250 Td (Readable) Tj ET";
    // Page 1 is plain and page 5 decodes properly to nothing, so neither may be reported. Between
    // them stand an image filter on page content, an unknown filter behind a working one, and data
    // that is not zlib, which gives the list 2, 3, 4.
    const QByteArray pdf = pagesUnderFilters({{"", content},
                                                       {"/JBIG2Decode", content},
                                                       {"[/ASCIIHexDecode /NoSuchFilter]", encodeHex(content)},
                                                       {"/FlateDecode", "not zlib data"},
                                                       {"/FlateDecode", qbpdf::deflateData("")}});
    const auto run = qbpdftoolText(pdf);
    ASSERT_TRUE(run);
    EXPECT_EQ(run->exitCode, 1) << run->output.constData();
    // A failing page does not hold back the readable ones: their text is printed although the run
    // ends with 1.
    EXPECT_TRUE(run->output.startsWith("Readable")) << run->output.constData();
    EXPECT_TRUE(run->output.contains("content of pages 2, 3, 4 cannot be decoded")) << run->output.constData();
    EXPECT_TRUE(run->output.contains("Unsupported filter: NoSuchFilter")) << run->output.constData();
}

TEST(QbpdftoolText, AnUndecodableStreamAmongSeveralIsReportedToo)
{
    PdfBuilder pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(2, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
    pdf.set(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    // The content is an array of two streams, of which only the second fails. The page therefore
    // still has text, and the failure must not be hidden by it.
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Resources << /Font << /F1 3 0 R >> >> "
               "/Contents [5 0 R 6 0 R] >>");
    pdf.setStream(5, "", "BT /F1 14 Tf 20 250 Td (First part) Tj ET");
    pdf.setStream(6, "/Filter /JPXDecode", "BT ET");
    const auto run = qbpdftoolText(pdf.build());
    ASSERT_TRUE(run);
    EXPECT_EQ(run->exitCode, 1) << run->output.constData();
    EXPECT_TRUE(run->output.startsWith("First part")) << run->output.constData();
    EXPECT_TRUE(run->output.contains("content of page 1 cannot be decoded")) << run->output.constData();
}

// Fonts that name a published CJK CMap and carry no /ToUnicode: their codes of one or two bytes
// lead through the collection's CIDs to the same text pdftotext reads.
TEST(QbpdftoolText, PublishedCJKCMapsReadAsPdftotextReadsThem)
{
    PdfBuilder pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(2, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
    // The character collection, Adobe GB1 here and Japan1 below, is what ties the CIDs to
    // characters, as the font offers no other way to Unicode.
    pdf.set(3, "<< /Type /Font /Subtype /Type0 /BaseFont /STSong-Light /Encoding /GBK-EUC-H /DescendantFonts [<< /Type /Font "
               "/Subtype /CIDFontType0 /BaseFont /STSong-Light /CIDSystemInfo << /Registry (Adobe) /Ordering (GB1) "
               "/Supplement 4 >> /FontDescriptor << /Type /FontDescriptor /FontName /STSong-Light /Flags 6 "
               "/FontBBox [0 -200 1000 900] /ItalicAngle 0 /Ascent 880 /Descent -120 /CapHeight 700 /StemV 80 >> >>] >>");
    pdf.set(5, "<< /Type /Font /Subtype /Type0 /BaseFont /KozMinPro-Regular /Encoding /90ms-RKSJ-H /DescendantFonts [<< "
               "/Type /Font /Subtype /CIDFontType0 /BaseFont /KozMinPro-Regular /CIDSystemInfo << /Registry (Adobe) "
               "/Ordering (Japan1) /Supplement 4 >> /FontDescriptor << /Type /FontDescriptor /FontName /KozMinPro-Regular "
               "/Flags 6 /FontBBox [0 -200 1000 900] /ItalicAngle 0 /Ascent 880 /Descent -120 /CapHeight 700 /StemV 80 >> >>] >>");
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Resources << /Font << /C1 3 0 R /J1 5 0 R >> >> "
               "/Contents 6 0 R >>");
    // 关于 (GBK), then Japanese in Shift-JIS: にほんご.
    pdf.setStream(6, "", "BT /C1 20 Tf 20 250 Td <B9D8D3DA> Tj ET BT /J1 20 Tf 20 200 Td <82C982D982F182B2> Tj ET");
    const QByteArray file = pdf.build();
    const auto run = qbpdftoolText(file);
    ASSERT_TRUE(run);
    ASSERT_EQ(run->exitCode, 0) << run->output.constData();
    // The two strings lie on separate lines and the tools may space and break them differently, so
    // only the characters are compared.
    const auto withoutBlanks = [](const QByteArray &text) { return QString::fromUtf8(text).remove(QRegularExpression(u"\\s"_s)); };
    // Four bytes in the first font make two characters and eight in the second make four, six in
    // all. The whole output is compared, so any message would fail this too.
    EXPECT_EQ(withoutBlanks(run->output), QString::fromUtf16(u"\u5173\u4E8E\u306B\u307B\u3093\u3054"));
    const auto peer = runTool(u"pdftotext"_s, {u"{in}"_s, u"-"_s}, file);
    if (!peer)
        GTEST_SKIP() << "pdftotext is not installed";
    EXPECT_EQ(withoutBlanks(run->output), withoutBlanks(peer->output));
}

namespace {

// A page showing `content` (object 7) with the fonts of `fonts` ("/F1 4 0 R …"); objects 4 to
// 6 are the caller's.
PdfBuilder pageWithFonts(const QByteArray &fonts, const QByteArray &content)
{
    // Returned as a builder, not as bytes, so that the caller can still add the font objects its
    // page refers to.
    PdfBuilder pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << " + fonts + " >> >> "
               "/Contents 7 0 R >>");
    pdf.setStream(7, "", content);
    return pdf;
}

// Helvetica as /F1 and a vertical Japanese font as /F2.
QByteArray pageWithHorizontalAndVerticalFonts(const QByteArray &content)
{
    PdfBuilder pdf = pageWithFonts("/F1 4 0 R /F2 5 0 R", content);
    pdf.set(4, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    // Identity-V takes each two-byte code as a CID and writes downwards. Without metrics in the
    // font each glyph advances by one em, so four glyphs at 48 points lower the position by 192,
    // from y 700 to 508.
    pdf.set(5, "<< /Type /Font /Subtype /Type0 /BaseFont /Ryumin-Light /Encoding /Identity-V /DescendantFonts [6 0 R] >>");
    pdf.set(6, "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /Ryumin-Light "
               "/CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 2 >> >>");
    return pdf.build();
}

// The index of the first line holding `word`, or -1.
qsizetype lineWith(const QByteArray &text, QByteArrayView word)
{
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype index = 0; index < lines.size(); ++index)
        if (lines[index].contains(word))
            return index;
    return -1;
}

} // namespace

TEST(QbpdftoolText, RaisedTextStaysOnTheLineOfItsNeighbours)
{
    // The rise can be large against the font, 8 of 12 for the superscript and 24 of 24 for the
    // second "World", and still must not start a new line.
    const struct
    {
        const char *content;
        QByteArray text;
    } cases[] = {
        // A superscript and a subscript risen or sunk by most of the font size.
        {"BT /F1 12 Tf 20 250 Td (E = mc) Tj 8 Ts (2) Tj 0 Ts ( and H) Tj -6 Ts (2) Tj 0 Ts (O) Tj 0 -20 Td (Next) Tj ET",
         "E = mc2 and H2O\nNext\n"},
        // Each word shown twice, the second time raised by half its size; the column of vertical
        // writing between them moves the text down the page before "World".
        {"BT /F1 48 Tf 50 700 Td (Hello) Tj 24 Ts (Hello) Tj 0 Ts /F2 48 Tf <034B034D> Tj 24 Ts <034B034D> Tj "
         "0 Ts /F1 24 Tf (World) Tj 24 Ts (World) Tj 0 Ts ET",
         "HelloHello\nWorldWorld\n"},
    };
    for (const auto &entry : cases) {
        const QByteArray file = pageWithHorizontalAndVerticalFonts(entry.content);
        const auto run = qbpdftoolText(file);
        ASSERT_TRUE(run);
        // Only the beginning is compared, as the characters of the vertical column are not part of
        // the expected text.
        EXPECT_TRUE(run->output.startsWith(entry.text)) << run->output.constData();
    }

    // pdftotext too puts "World" below the column, on a line of its own.
    const QByteArray columns = pageWithHorizontalAndVerticalFonts(cases[1].content);
    const auto peer = runTool(u"pdftotext"_s, {u"-layout"_s, u"{in}"_s, u"-"_s}, columns);
    if (!peer)
        GTEST_SKIP() << "pdftotext is not installed";
    EXPECT_GE(lineWith(peer->output, "Hello"), 0) << peer->output.constData();
    // Asks for at least one line between the two words. A missing "World" gives -1 and fails as
    // well.
    EXPECT_GT(lineWith(peer->output, "World"), lineWith(peer->output, "Hello") + 1) << peer->output.constData();
}

// Expects the same two lines as the constructed page in the test above, this time from a file in
// the corpus.
TEST(QbpdftoolText, RaisedTextInACorpusFileStaysOnItsLine)
{
    // Damaged, with an empty media box and a vertical font without metrics.
    SKIP_WITHOUT_CORPUS();
    QFile source(TestCorpus::filePath(u"pdfminer__samples_simple3.pdf"_s));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const auto run = qbpdftoolText(source.readAll());
    ASSERT_TRUE(run);
    EXPECT_TRUE(run->output.startsWith("HelloHello\nWorldWorld\n")) << run->output.constData();
}

TEST(QbpdftoolText, AOneLineToUnicodeMapReadsAsPdftotextReadsIt)
{
    // Seven codes of one byte each: 04 to 09, then 10.
    PdfBuilder pdf = pageWithFonts("/F1 4 0 R", "BT /F1 12 Tf 20 250 Td <04050607080910> Tj ET");
    pdf.set(4, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode 5 0 R >>");
    pdf.set(6, "null");
    // Each kind of entry is covered. Codes 04 and 05 take A and B from an array; 06 starts at the
    // surrogate pair for U+1D400, so 07 is U+1D401; 08 is U+00FF, so 09 must carry into the high
    // byte and give U+0100. Code 10 stands for two letters, "fi".
    pdf.setStream(5, "", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap 1 begincodespacerange <00> <FF> "
                         "endcodespacerange 1 beginbfchar <10> <00660069> endbfchar 3 beginbfrange <04> <05> [<0041> <0042>] "
                         "<06> <07> <D835DC00> <08> <09> <00FF> endbfrange endcmap end end");
    const QByteArray file = pdf.build();
    const auto run = qbpdftoolText(file);
    ASSERT_TRUE(run);
    const QByteArray expected = u"AB\U0001D400\U0001D401\u00FF\u0100fi\n"_s.toUtf8();
    EXPECT_TRUE(run->output.startsWith(expected)) << run->output.constData();
    const auto peer = runTool(u"pdftotext"_s, {u"{in}"_s, u"-"_s}, file);
    if (!peer)
        GTEST_SKIP() << "pdftotext is not installed";
    EXPECT_TRUE(peer->output.startsWith(expected)) << peer->output.constData();
}
