/*
 * Checks how pages are laid out on print sheets, first through PrintPaginator directly and then
 * through the command line tool's print command. The direct tests open a built PDF, hand it to a
 * paginator together with a background renderer, options and paper size, and compare the sheets'
 * size, scale, rotation and page transform with expected numbers. One test writes the sheets into
 * a buffer and reads them back as a PDF. The command test compares the tool's printed sheet lines,
 * then rasterises source and output to confirm that the right page landed in the right place.
 * Sheets are numbered from 1, while page indexes in the model start at 0.
 */
#include "model/ModelFixtures.h"
#include "model/ToolProcess.h"

#include "model/document/RZPDFDocument.h"
#include "render/RZPDFBackgroundPageRenderer.h"
#include "services/pageview/PrintPaginator.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QSizeF letter(612, 792);
const QSizeF a4(595, 842);

PrintOptions chosen(bool notes, bool orient, bool fit)
{
    PrintOptions options;
    options.notes = notes;
    options.orientationAdjust = orient;
    options.reduceToFit = fit;
    return options;
}

// One row of the layout table: the input page, paper, print scale and options, followed by the
// sheet size, scale and rotation in degrees that they must give. Rows are filled by position, so a
// new field has to be added to each row in the same order.
struct SheetCase
{
    const char *name;
    QSizeF page;
    QSizeF paper;
    double printScale;
    PrintOptions options;
    QSizeF sheetSize;
    double scale;
    int rotation;
};

// Where the page's corners land on the sheet.
QRectF placed(const PrintPaginator &paginator, QSizeF page)
{
    // The page rectangle is mapped from its own origin, so the result includes the scale, the turn
    // and the shift that the transform applies. The argument is a sheet number, not a page index;
    // each document in the table has a single page.
    return paginator.pageTransform(1).mapRect(QRectF(QPointF(), page));
}

} // namespace

TEST(PrintPaginator, SheetsCentreTurnAndFitThePage)
{
    // The sheet takes the larger of page and paper in each direction: a 792 x 612 page on 612 x
    // 792 paper without turning gives 792 x 792. Reducing to fit takes the tighter direction: 612
    // / 1224 = 0.5 for the wide page, but 792 / 2000 = 0.396 for the one that is also too tall.
    // The reduction shows in the scale only; the sheet rectangle keeps the page's unreduced size.
    const SheetCase cases[] = {
        {"letter page on letter paper", letter, letter, 1, chosen(false, false, false), letter, 1, 0},
        {"notes make the sheet half as tall again", letter, a4, 1, chosen(true, false, false), {612, 1188}, 1, 0},
        {"a landscape page turns to portrait paper", {792, 612}, letter, 1, chosen(false, true, false), letter, 1, 90},
        {"a portrait page turns to landscape paper", letter, {792, 612}, 1, chosen(false, true, false), {792, 612}, 1, 90},
        {"without adjustment a landscape page stays", {792, 612}, letter, 1, chosen(false, false, false), {792, 792}, 1, 0},
        {"a wide page is reduced to the paper's width", {1224, 792}, letter, 1, chosen(false, false, true), {1224, 792}, 0.5, 0},
        {"and further to its height", {1224, 2000}, letter, 1, chosen(false, false, true), {1224, 2000}, 0.396, 0},
        {"the print scale applies", letter, letter, 0.5, chosen(false, false, false), letter, 0.5, 0},
    };
    RZPDFBackgroundPageRenderer renderer(1, 0);
    for (const SheetCase &c : cases) {
        SCOPED_TRACE(c.name);
        const auto document = ModelFixtures::opened(ModelFixtures::pagesOfSizes({{c.page.width(), c.page.height()}}));
        const PrintPaginator paginator(renderer, document, c.options, c.paper, c.printScale);
        ASSERT_EQ(paginator.sheetCount(), 1);
        const PrintSheet sheet = paginator.sheet(1);
        EXPECT_EQ(sheet.rect, QRectF(QPointF(), c.sheetSize));
        EXPECT_NEAR(sheet.scale, c.scale, 1e-5);
        EXPECT_EQ(sheet.rotation, c.rotation);
        // The page (with its notes area) is centred on the sheet.
        QSizeF printed = c.page;
        // The notes area adds half the page's height, so 792 becomes 1188. It has to be counted
        // here, because page and notes are centred together and the page alone would sit off
        // centre.
        if (c.options.notes)
            printed.setHeight(printed.height() * 1.5);
        const QPointF centre = placed(paginator, printed).center();
        EXPECT_NEAR(centre.x(), c.sheetSize.width() / 2, 1e-6);
        EXPECT_NEAR(centre.y(), c.sheetSize.height() / 2, 1e-6);
    }
}

TEST(PrintPaginator, SelectedPagesMakeOneSheetEach)
{
    const auto document = ModelFixtures::opened(ModelFixtures::pagesOfSizes({{100, 100}, {200, 100}, {300, 100}}));
    RZPDFBackgroundPageRenderer renderer(1, 0);
    // The list {2, 0} holds zero-based page indexes in print order, so sheet 1 shows the third
    // page and sheet 2 the first. The 50 x 50 paper is smaller than the pages and nothing is
    // reduced, so the sheet keeps the page's 300 x 100.
    const PrintPaginator paginator(renderer, document, chosen(false, false, false), {50, 50}, 1, {2, 0});
    ASSERT_EQ(paginator.sheetCount(), 2);
    EXPECT_EQ(paginator.sheet(1).pageIndex, 2);
    EXPECT_EQ(paginator.sheet(1).rect, QRectF(0, 0, 300, 100));
    EXPECT_EQ(paginator.sheet(2).pageIndex, 0);
}

// A page whose crop box lies off its media box shows nothing: its sheet is left blank and
// answered, the other sheets print.
TEST(PrintPaginator, APageThatCannotBeDrawnLeavesABlankSheet)
{
    PdfBuilder pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
    pdf.set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R >>");
    // The crop box starts at (700, 800), beyond the 612 x 792 media box in both directions, so the
    // two have no area in common. Page 3 0 R shares the content stream and stays drawable.
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /CropBox [700 800 750 850] /Contents 5 0 R >>");
    pdf.setStream(5, "", "0 g 100 100 200 200 re f");
    const auto document = ModelFixtures::opened(pdf.build());
    ASSERT_EQ(document->pageCount(), 2);
    RZPDFBackgroundPageRenderer renderer(1, 0);
    const PrintPaginator paginator(renderer, document, chosen(false, false, false), letter);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    const auto blank = paginator.write(out, true);
    ASSERT_TRUE(blank);
    // The returned list names what was left blank, counted from 0: the second page is 1. The
    // optional itself is set, so a blank sheet does not count as a failed write.
    EXPECT_EQ(*blank, QList<qint64>{1});
    const auto sheets = QBPDFDocument::initWithData(out.data());
    ASSERT_TRUE(sheets);
    EXPECT_EQ(sheets->pageCount(), 2u);
    EXPECT_EQ(sheets->pageAtIndex(1)->mediaBox(), QRectF(QPointF(), letter));
}

class PrintCommandTest : public FolderTest
{
};

TEST_F(PrintCommandTest, PrintsTheChosenPagesThroughAPdfWriter)
{
    if (!have(u"qpdf"_s) || !have(u"pdftoppm"_s))
        GTEST_SKIP() << "needs qpdf and pdftoppm";
    // Five pages, each filled with its own shade: a sheet renders like its page when its shade
    // and placement match.
    std::vector<PdfBuilder::Page> pages;
    // The greys run 0.0, 0.2, 0.4, 0.6, 0.8, which puts neighbouring pages about 51 of 255 levels
    // apart.
    for (int index = 0; index < 5; ++index)
        pages.push_back({612, 792, QByteArray::number(index * 0.2, 'f', 1) + " g 100 100 300 500 re f"});
    const QString source = file(u"in.pdf"_s, PdfBuilder::withPages(pages).build());
    const QString out = path(u"out.pdf"_s);
    const ToolRun printed = folvexdoc({u"print"_s, source, u"-o"_s, out, u"--pages"_s, u"3,5"_s});
    ASSERT_EQ(printed.status, 0) << printed.err.toStdString();
    // Each line gives the sheet number, the page number counted from 1, the sheet's rectangle, the
    // scale and the rotation.
    EXPECT_EQ(printed.out, u"sheet 1 3 0.00 0.00 612.00 792.00 1.00 0\nsheet 2 5 0.00 0.00 612.00 792.00 1.00 0\n"_s);
    EXPECT_TRUE(qpdfFindsNoErrors(out));

    const auto render = [&](const QString &pdf, int page, const QString &name) {
        // At 18 dots per inch a 612 x 792 page becomes 153 x 198 pixels, which keeps the pixel
        // loop short. With -singlefile the tool adds no page number to the name, so the result is
        // found under name.pgm.
        runProgram(u"pdftoppm"_s, {u"-r"_s, u"18"_s, u"-gray"_s, u"-f"_s, QString::number(page), u"-l"_s,
                                   QString::number(page), u"-singlefile"_s, pdf, path(name)});
        return QImage(path(name + u".pgm"_s));
    };
    for (const auto &[sheet, page] : {std::pair{1, 3}, std::pair{2, 5}}) {
        const QImage expected = render(source, page, u"page"_s);
        const QImage actual = render(out, sheet, u"sheet"_s);
        ASSERT_FALSE(expected.isNull());
        ASSERT_EQ(actual.size(), expected.size());
        qsizetype different = 0;
        for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x)
                different += std::abs(qGray(expected.pixel(x, y)) - qGray(actual.pixel(x, y))) > 16;
        }
        // Edges may fall on neighbouring pixels.
        EXPECT_LT(different, expected.width() * expected.height() / 50) << "sheet " << sheet;
    }

    const ToolRun notes = folvexdoc({u"print"_s, source, u"-o"_s, out, u"--pages"_s, u"1"_s, u"--notes"_s,
                                     u"--paper"_s, u"595"_s, u"842"_s});
    EXPECT_EQ(notes.out, u"sheet 1 1 0.00 0.00 612.00 1188.00 1.00 0\n"_s);
    // The two failures have their own exit codes: 1 for a page number the five-page document does
    // not have, 2 for a page list that cannot be parsed.
    EXPECT_EQ(folvexdoc({u"print"_s, source, u"-o"_s, out, u"--pages"_s, u"6"_s}).status, 1);
    EXPECT_EQ(folvexdoc({u"print"_s, source, u"-o"_s, out, u"--pages"_s, u"x"_s}).status, 2);
}
