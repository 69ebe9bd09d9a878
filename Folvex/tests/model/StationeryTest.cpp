/*
 * Checks stationery paper at two levels: the library classes in-process, and the command-line
 * tool, whose PDFs are read back with pdftoppm, pdftotext, pdfinfo and qpdf. The position in
 * PaperType::paperTypes() ties the two together: library tests fetch a paper by it and command
 * tests pass the same number as an argument, so reordering the table breaks both. PaperType
 * supplies rule positions, outlines, previews and PDF data, StationeryChoice holds the selection
 * and orientation, and StationeryPage turns a paper into a page and inserts it undoably.
 */
#include "ModelFixtures.h"
#include "ToolProcess.h"

#include "model/commands/StationeryPage.h"
#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "model/stationery/PaperType.h"
#include "model/stationery/StationeryChoice.h"

#include <QBPDFKit/document/QBPDFDocument.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One expected row of the paper table. The rows are samples, not a run, so each carries its own
// table position, which is also printed on failure to tell the rows apart.
struct TableEntry
{
    qsizetype index;
    PaperKind::Style style;
    PaperColor color;
    // Read through QString::fromLatin1, so a name here must stay within Latin-1.
    const char *name;
};

TEST(PaperTypeTest, TableListsEveryKindInEveryColourKindMajor)
{
    // Seven kinds times five colours. The colour varies fastest, in the order white, yellow, pink,
    // blue, green, so a position is kind × 5 + colour: 17 is 3 × 5 + 2, the fourth kind in pink.
    // The assertion ends the test before the at() calls below could run past a shorter table.
    ASSERT_EQ(PaperType::paperTypes().size(), 35);
    const TableEntry entries[] = {
        {0, PaperKind::Style::blank, PaperColor::white, ""},
        {5, PaperKind::Style::lined, PaperColor::white, "Lined, Regular"},
        {6, PaperKind::Style::lined, PaperColor::yellow, "Lined, Regular"},
        {7, PaperKind::Style::lined, PaperColor::pink, "Lined, Regular"},
        {8, PaperKind::Style::lined, PaperColor::blue, "Lined, Regular"},
        {9, PaperKind::Style::lined, PaperColor::green, "Lined, Regular"},
        {12, PaperKind::Style::lined, PaperColor::pink, "Lined, Dense"},
        {17, PaperKind::Style::lined, PaperColor::pink, "Lined, Regular, Margin"},
        {34, PaperKind::Style::graph, PaperColor::green, "Graph, Wide"},
    };
    for (const TableEntry &entry : entries) {
        const PaperType &paper = PaperType::paperTypes().at(entry.index);
        EXPECT_EQ(paper.kind.style, entry.style) << entry.index;
        EXPECT_EQ(paper.color, entry.color) << entry.index;
        EXPECT_EQ(paper.kind.name, QString::fromLatin1(entry.name)) << entry.index;
    }
    // Position 15 is the white sheet of the kind sampled at 17. The margin is a flag of its own,
    // checked apart from the word in the name.
    EXPECT_TRUE(PaperType::paperTypes().at(15).kind.margin);
    // Only pink paper rules in its own colour.
    EXPECT_NE(PaperType::rulingColor(PaperColor::pink), PaperType::rulingColor(PaperColor::white));
    EXPECT_EQ(PaperType::rulingColor(PaperColor::green), PaperType::rulingColor(PaperColor::white));
    EXPECT_EQ(PaperType::backgroundColor(PaperColor::yellow).rgb(), qRgb(255, 249, 181));
}

TEST(PaperTypeTest, RulesStartAtZeroAndStopBelowTheTopMargin)
{
    const QRectF letter(0, 0, 612, 792);
    // Regular rules lie 36 points apart from the bottom edge up: 0, 36, … 19 × 36 = 684, which
    // makes 20. The next, 720, would pass the limit of 792 − 88 = 704.
    const QList<double> regular = PaperType::paperTypes().at(5).ruleHeights(letter, 1);
    ASSERT_EQ(regular.size(), 20);
    EXPECT_EQ(regular.first(), 0);
    EXPECT_EQ(regular.last(), 684);
    // Dense paper gets closer to the same limit of 704.
    EXPECT_EQ(PaperType::paperTypes().at(10).ruleHeights(letter, 1).last(), 702);
    // A4: the top margin is 841.89 × 88 / 792 ≈ 93.54 points.
    const QList<double> a4 = PaperType::paperTypes().at(5).ruleHeights({0, 0, 595.28, 841.89}, 1);
    // The two bounds together pin the last rule: it lies below the margin at about 748.35, and one
    // more step of 36 would reach it. With rules at multiples of 36 that is 720, since 756 is too
    // high.
    EXPECT_LT(a4.last(), 841.89 - 93.54);
    EXPECT_GE(a4.last() + 36, 841.89 - 93.54);
    // Graph paper reaches the edges but never lies on them.
    const PaperType graph = PaperType::paperTypes().at(30);
    // The sheet measures exactly 10 by 20 grid cells. Lines on both edges would give 11 columns,
    // and lines only at whole multiples inside would give 9, so a count of 10 excludes both
    // layouts.
    const QRectF exact(0, 0, 28.34645669291339 * 10, 28.34645669291339 * 20);
    EXPECT_EQ(graph.gridColumns(exact, 1).size(), 10);
    EXPECT_EQ(graph.ruleHeights(exact, 1).size(), 20);
    EXPECT_TRUE(PaperType::paperTypes().at(0).ruleHeights(letter, 1).isEmpty());
    // A 100-point preview rules about 18.2 points apart.
    const QList<double> preview = PaperType::paperTypes().at(5).ruleHeights({0, 0, 77, 100}, 100.0 / 792 * 4);
    // The second argument scales the spacing: 100 / 792 × 4 is about 0.505, and 36 × 0.505 gives
    // 18.18. Entry 0 is the rule at height zero, so entry 1 equals one spacing.
    EXPECT_NEAR(preview.at(1), 18.18, 0.01);
}

TEST(PaperTypeTest, OutlineFoldsTheUpperRightCorner)
{
    const QPainterPath path = PaperType::pagePath({100, 130});
    // About 25.8 for a width of 100. The path has y growing upwards, so the folded corner is near
    // (100, 130): (99, 129) falls in the cut, while a point just left of the fold at the same
    // height is still on the sheet.
    const double fold = 0.33 * 100 * 18 / 23;
    EXPECT_TRUE(path.contains(QPointF(50, 65)));
    EXPECT_FALSE(path.contains(QPointF(99, 129)));
    EXPECT_TRUE(path.contains(QPointF(100 - fold - 1, 129)));
}

TEST(PaperTypeTest, PreviewFollowsThePixelRatioAndClipsTheCorner)
{
    // The size is given in logical units and the last argument is the pixel ratio, so 40 × 50 at
    // ratio 2 yields 80 × 100 pixels. pixel() counts device pixels from the top left, which puts
    // the folded corner at (79, 0).
    const QImage image = PaperType::paperTypes().at(1).image({40, 50}, true, true, 2);
    EXPECT_EQ(image.size(), QSize(80, 100));
    EXPECT_EQ(image.devicePixelRatio(), 2);
    EXPECT_EQ(qAlpha(image.pixel(79, 0)), 0);
    // qRgb sets full alpha, so this also requires the paper itself to be opaque.
    EXPECT_EQ(image.pixel(40, 60), qRgb(255, 249, 181));
}

TEST(PaperTypeTest, PageSizesBelowAnInchBecomeLetter)
{
    EXPECT_EQ(PaperType::usableSize({0, 0}), QSizeF(612, 792));
    // One side under 72 is enough to replace the whole size; the good side is not kept. Exactly 72
    // is accepted.
    EXPECT_EQ(PaperType::usableSize({71, 500}), QSizeF(612, 792));
    EXPECT_EQ(PaperType::usableSize({72, 500}), QSizeF(72, 500));
    // A negative side must still lead to a PDF that opens with one page.
    const auto document = QBPDFDocument::initWithData(PaperType::paperTypes().at(0).pdfData({-5, 10}));
    ASSERT_TRUE(document);
    EXPECT_EQ(document->pageCount(), 1u);
}

TEST(StationeryChoiceTest, KeepsThePaperPortraitAndFitsThePreviews)
{
    StationeryChoice choice;
    choice.setPaperSize({842, 595});
    // The sides are swapped to make the paper upright. Orientation is kept apart from it, through
    // setLandscape below.
    EXPECT_EQ(choice.paperSize(), QSizeF(595, 842));
    choice.setPaperSize({500, 500});
    EXPECT_EQ(choice.paperSize(), QSizeF(500, 500));
    EXPECT_EQ(StationeryChoice::itemSide(600), 101);
    // Without a selection: blank white paper.
    EXPECT_EQ(choice.selectedPaperType().kind.style, PaperKind::Style::blank);
    choice.setSelectedIndex(34);
    EXPECT_EQ(choice.selectedPaperType().kind.name, u"Graph, Wide"_s);

    choice.setPaperSize({612, 792});
    // The longer side takes 90 of the 100 available and the other follows the paper's proportions,
    // about 69.5. Turning the sheet swaps the two without rescaling.
    const QSizeF portrait = choice.previewSize({100, 100});
    EXPECT_DOUBLE_EQ(portrait.height(), 90);
    EXPECT_DOUBLE_EQ(portrait.width(), 90 * 612.0 / 792);
    choice.setLandscape(true);
    EXPECT_EQ(choice.previewSize({100, 100}), portrait.transposed());
    EXPECT_EQ(choice.pageSize(), QSizeF(792, 612));
}

TEST(StationeryPageTest, InsertsAfterThePageAsOneUndoStep)
{
    const auto document = ModelFixtures::opened(ModelFixtures::pages(3));
    const auto second = document->pageAtIndex(1);
    // No neighbour is named here, so the size comes from the default for new pages, turned to
    // landscape.
    const auto page = StationeryPage::pageFrom(*document, PaperType::paperTypes().at(15), StationeryPage::pageSizeFor(*document, true));
    ASSERT_TRUE(page);
    // The position is a zero-based page index: after index 1 the new page lands at index 2.
    ASSERT_TRUE(StationeryPage::insertPagesAfter(*document, {page}, 1));
    ASSERT_EQ(document->pageCount(), 4);
    EXPECT_EQ(document->pageAtIndex(2), page);
    EXPECT_EQ(document->pageAtIndex(2)->bounds().size(), QSizeF(792, 612));
    EXPECT_TRUE(document->isDocumentEdited());
    // A single undo must take back the whole insertion. The page pointer compared afterwards shows
    // that the old second page is the same object in its old place.
    document->undoManager().undo();
    EXPECT_EQ(document->pageCount(), 3);
    EXPECT_EQ(document->pageAtIndex(1), second);
}

// A new page takes the paper of the page it goes beside, upright or turned as the sheet says;
// without one (an empty document, a page past the end) the size for new pages.
TEST(StationeryPageTest, ANewPageTakesItsNeighboursPaper)
{
    const auto document = ModelFixtures::opened(ModelFixtures::pagesOfSizes({{432, 648}, {700, 500}}));
    EXPECT_EQ(StationeryPage::pageSizeFor(*document, false, 0), QSizeF(432, 648));
    EXPECT_EQ(StationeryPage::pageSizeFor(*document, true, 0), QSizeF(648, 432));
    // This neighbour is itself wider than high, yet the upright request still gives 500 × 700.
    // Only the paper's measurements are taken from it; the flag alone decides the orientation.
    EXPECT_EQ(StationeryPage::pageSizeFor(*document, false, 1), QSizeF(500, 700));
    EXPECT_EQ(StationeryPage::pageSizeFor(*document, true, 1), QSizeF(700, 500));
    const QSizeF fresh = document->defaultPageSizeForCreation().size();
    EXPECT_EQ(StationeryPage::pageSizeFor(*document, false, 2), fresh);
    EXPECT_EQ(StationeryPage::pageSizeFor(*document, false, -1), fresh);
}

// An empty subclass gives the command tests a suite name of their own while they keep the set-up
// of FolderTest.
class StationeryCommandTest : public FolderTest
{
};

TEST_F(StationeryCommandTest, ListsThePaperTypes)
{
    const ToolRun run = folvexdoc({u"paper-types"_s});
    ASSERT_EQ(run.status, 0) << qPrintable(run.err);
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 35);
    // Blank paper has an empty name, so its line must end after the colour without a trailing
    // space.
    EXPECT_EQ(lines.at(0), u"0 blank white"_s);
    EXPECT_EQ(lines.at(7), u"7 lined pink Lined, Regular"_s);
    EXPECT_EQ(lines.at(34), u"34 graph green Graph, Wide"_s);
}

TEST_F(StationeryCommandTest, DrawsRulesMarginAndTintAsOthersReadThem)
{
    if (!have(u"pdftoppm"_s) || !have(u"qpdf"_s))
        GTEST_SKIP() << "pdftoppm and qpdf are needed";
    const ToolRun lined = folvexdoc({u"paper"_s, u"15"_s, u"--size"_s, u"612"_s, u"792"_s, u"-o"_s, path(u"lined.pdf"_s)});
    ASSERT_EQ(lined.status, 0) << qPrintable(lined.err);
    EXPECT_EQ(lined.out.trimmed(), u"page 612.00 792.00"_s);
    EXPECT_TRUE(qpdfFindsNoErrors(path(u"lined.pdf"_s)));
    // At 144 dpi a point is two pixels; rows are counted from the top.
    const QImage render = firstPageRender(path(u"lined.pdf"_s), path(u"lined"_s), 144);
    ASSERT_EQ(render.size(), QSize(1224, 1584));
    // Looks for a bluish pixel in the four rows around a height given in points from the bottom.
    // For 36 the centre is (792 − 36) × 2 = 1512, so rows 1510 to 1513 are read, which tolerates
    // antialiasing and rounding. White paper fails the test because its red is above 230. The
    // clamp keeps heights at the page edges inside the image.
    const auto isRule = [&render](int yFromBottom) {
        for (int y = (792 - yFromBottom) * 2 - 2; y <= (792 - yFromBottom) * 2 + 1; ++y) {
            const QColor pixel = render.pixelColor(600, std::clamp(y, 0, 1583));
            if (pixel.blue() > 200 && pixel.red() < 230)
                return true;
        }
        return false;
    };
    // The rule at height 0 lies on the page edge and is left out. 36 × 20 = 720 is above the limit
    // of 704 and must be empty.
    for (int k = 1; k <= 19; ++k)
        EXPECT_TRUE(isRule(36 * k)) << k;
    EXPECT_FALSE(isRule(36 * 20));
    EXPECT_FALSE(isRule(774));
    bool red = false;
    // The margin line is sought around pixel 144, which is 72 points from the left. Row 50 is 25
    // points from the top, above the highest blue rule, so the line has to run on through the top
    // margin.
    for (int x = 142; x <= 146; ++x)
        red = red || (render.pixelColor(x, 50).red() > 200 && render.pixelColor(x, 50).green() < 150);
    EXPECT_TRUE(red);

    ASSERT_EQ(folvexdoc({u"paper"_s, u"1"_s, u"-o"_s, path(u"yellow.pdf"_s)}).status, 0);
    const QImage yellow = firstPageRender(path(u"yellow.pdf"_s), path(u"yellow"_s), 20);
    // Two opposite corners and the centre show that the tint covers the sheet right to its edges.
    // The tolerance of 3 allows for colour rounding in the renderer.
    for (QPoint point : {QPoint(0, 0), QPoint(yellow.width() / 2, yellow.height() / 2), QPoint(yellow.width() - 1, yellow.height() - 1)}) {
        const QColor pixel = yellow.pixelColor(point);
        EXPECT_NEAR(pixel.red(), 255, 3);
        EXPECT_NEAR(pixel.green(), 249, 3);
        EXPECT_NEAR(pixel.blue(), 181, 3);
    }

    ASSERT_EQ(folvexdoc({u"paper"_s, u"5"_s, u"--landscape"_s, u"-o"_s, path(u"wide.pdf"_s)}).status, 0);
    EXPECT_TRUE(toolOutput(u"pdfinfo"_s, {path(u"wide.pdf"_s)}).contains(u"792 x 612 pts"_s));
}

TEST_F(StationeryCommandTest, InsertsAStationeryPageAndKeepsTheOthers)
{
    if (!have(u"pdftotext"_s) || !have(u"qpdf"_s))
        GTEST_SKIP() << "pdftotext and qpdf are needed";
    const QString source = file(u"three.pdf"_s, ModelFixtures::pages(3));
    // The tool counts pages from 1, unlike insertPagesAfter: after page 2 the new sheet becomes
    // page 3 and the old page 3 becomes page 4.
    const ToolRun run = folvexdoc({u"stationery-page"_s, source, u"--paper"_s, u"25"_s, u"--after"_s, u"2"_s, u"-o"_s, path(u"out.pdf"_s)});
    ASSERT_EQ(run.status, 0) << qPrintable(run.err);
    EXPECT_EQ(run.out.trimmed(), u"pages 4"_s);
    EXPECT_TRUE(qpdfFindsNoErrors(path(u"out.pdf"_s)));
    const auto pageText = [](const QString &pdf, int page) {
        return toolOutput(u"pdftotext"_s, {u"-f"_s, QString::number(page), u"-l"_s, QString::number(page), pdf, u"-"_s});
    };
    EXPECT_EQ(pageText(path(u"out.pdf"_s), 2), pageText(source, 2));
    EXPECT_EQ(pageText(path(u"out.pdf"_s), 4), pageText(source, 3));
    // pdftotext ends a page with a form feed even when it has no text; trimmed() removes it.
    EXPECT_TRUE(pageText(path(u"out.pdf"_s), 3).trimmed().isEmpty());
    EXPECT_TRUE(toolOutput(u"pdfinfo"_s, {u"-f"_s, u"3"_s, u"-l"_s, u"3"_s, path(u"out.pdf"_s)}).contains(u"612 x 792 pts"_s));
    // 35 is one past the last table position, and the tool reports that as a usage error with
    // status 2.
    EXPECT_EQ(folvexdoc({u"stationery-page"_s, source, u"--paper"_s, u"35"_s, u"--after"_s, u"2"_s, u"-o"_s, path(u"x.pdf"_s)}).status, 2);
}

} // namespace
