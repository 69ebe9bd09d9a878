#include "document/QBPDFDocument.h"
#include "page/QBPDFPage.h"
#include "support/PdfBuilder.h"
#include "support/ToolRun.h"
#include "text/QBPDFBaseline.h"
#include "text/QBPDFTextBlob.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Helvetica at 10 from (100, 700): a TJ move of a whole em between "Fol" and "vex", which the
// content parser writes as a space; 40 below, "a b" with a word spacing of 2.
// Widths: F 6.11, o 5.56, l 2.22, v 5, e 5.56, x 5, a 5.56, b 5.56, space 2.78.
const QByteArray twoLines = "BT /F1 10 Tf 100 700 Td [(Fol) -1000 (vex)] TJ 0 -40 Td 2 Tw (a b) Tj ET";

// The page holds its document weakly: the document is kept beside it.
struct PreparedPage
{
    std::shared_ptr<QBPDFDocument> document;
    std::shared_ptr<QBPDFPage> page;
};

PreparedPage preparedPage(const QByteArray &content)
{
    const auto document = QBPDFDocument::initWithData(PdfBuilder::withPages({{612, 792, content}}).build());
    const auto page = document->pages().first();
    page->prepareForSelection();
    return {document, page};
}

}

TEST(QBPDFPageSelectionTest, PreparationMeasuresEveryGlyphOfThePage)
{
    const auto [document, page] = preparedPage(twoLines);
    ASSERT_TRUE(page->preparedForSelection());
    ASSERT_EQ(page->pageString(), u"Fol vex\na b\n"_s);
    const auto blobs = page->pageTextBlobs();
    ASSERT_EQ(blobs.size(), 2);
    const auto advances = [](const QBPDFTextBlob &blob) {
        const auto *widths = reinterpret_cast<const double *>(blob.widthsData().constData());
        return std::vector<double>(widths, widths + blob.nWidths());
    };
    const std::vector<double> expected[] = {{6.11, 5.56, 2.22, 10, 5, 5.56, 5}, {5.56, 4.78, 5.56}};
    for (qsizetype k = 0; k < 2; ++k) {
        const std::vector<double> measured = advances(*blobs[k]);
        ASSERT_EQ(measured.size(), expected[k].size());
        for (size_t g = 0; g < measured.size(); ++g)
            EXPECT_NEAR(measured[g], expected[k][g], 1e-4) << "blob " << k << " glyph " << g;
    }
    EXPECT_NEAR(blobs[0]->width(), 39.45, 1e-4);

    // Once prepared, a second call leaves the measured model alone.
    blobs[0]->setWidth(1);
    page->prepareForSelection();
    EXPECT_EQ(blobs[0]->width(), 1);
}

TEST(QBPDFPageSelectionTest, TwoByteFontsMeasureCodesOfTwoBytes)
{
    PdfBuilder pdf = PdfBuilder::withPages({{612, 792, "BT /F1 10 Tf 100 700 Td [<0041> -500 <0042>] TJ ET"}});
    pdf.set(3, "<< /Type /Font /Subtype /Type0 /BaseFont /Test /Encoding /Identity-H /DescendantFonts "
               "[<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Test /DW 600 /W [66 [700]] >>] >>");
    const auto document = QBPDFDocument::initWithData(pdf.build());
    const auto page = document->pages().first();
    page->prepareForSelection();
    // The move of half an em is written as a space, which takes the move; B keeps its own 7.
    // (Without a character map the three characters are unknown, but there are three.)
    ASSERT_EQ(page->pageString().size(), 4);
    const auto blobs = page->pageTextBlobs();
    ASSERT_EQ(blobs.size(), 1);
    const auto *widths = reinterpret_cast<const double *>(blobs[0]->widthsData().constData());
    EXPECT_EQ(std::vector<double>(widths, widths + blobs[0]->nWidths()), (std::vector<double>{6, 5, 7}));
    EXPECT_EQ(page->charPositionForPoint({112, 702}, nullptr), 2);
}

TEST(QBPDFPageSelectionTest, PointsAndRectanglesFindTheMeasuredCharacters)
{
    const auto [document, page] = preparedPage(twoLines);
    const struct
    {
        double x;
        qsizetype position;
    } cases[] = {{107, 1}, {115, 3}, {123, 3}, {125, 4}, {139, 6}};
    for (const auto &c : cases)
        EXPECT_EQ(page->charPositionForPoint({c.x, 702}, nullptr), c.position) << c.x;
    // On the space of "a b", widened by the word spacing.
    EXPECT_EQ(page->charPositionForPoint({108, 662}, nullptr), 9);

    // From the middle of "o" to the middle of "l": the one character "l".
    const auto lines = page->baselinesWithinRects({{100, 695, 1, 10}});
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines.first()->charRangeWithinRect({108.89, 695, 3.89, 10}), (QBPDFRange{2, 1}));

    EXPECT_EQ(page->stringInPageWithinRects({{95, 697, 60, 10}}), u"Fol vex"_s);
    EXPECT_EQ(page->stringInPageWithinRects({{95, 657, 9, 10}}), u"a"_s);
}

TEST(QbpdftoolCharAt, PrintsThePositionAndCharacterOrNone)
{
    const QByteArray pdf = PdfBuilder::withPages({{612, 792, twoLines}}).build();
    const struct
    {
        const char *x;
        const char *y;
        QByteArray output;
    } cases[] = {{"107", "702", "1 o"}, {"108", "662", "9 U+0020"}, {"300", "300", "none"}};
    for (const auto &c : cases) {
        const auto run = runTool(QStringLiteral(QBPDFTOOL_PATH),
                                 {u"char-at"_s, u"{in}"_s, u"--page"_s, u"1"_s, QString::fromLatin1(c.x),
                                  QString::fromLatin1(c.y)},
                                 pdf);
        ASSERT_TRUE(run);
        EXPECT_EQ(run->exitCode, 0);
        // The output holds standard error too.
        EXPECT_TRUE(run->output.split('\n').contains(c.output)) << run->output.constData();
    }
    const auto beyond = runTool(QStringLiteral(QBPDFTOOL_PATH), {u"char-at"_s, u"{in}"_s, u"--page"_s, u"2"_s, u"1"_s, u"1"_s}, pdf);
    ASSERT_TRUE(beyond);
    EXPECT_EQ(beyond->exitCode, 1);
}
