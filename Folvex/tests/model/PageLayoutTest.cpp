/*
 * Checks where a layout puts pages in the view for single and facing modes, continuous or one at a
 * time, and how points and rectangles are mapped back to pages. Cases go through layoutOf, which
 * turns a list of sizes and an Options value into a ready layout, or drive a PageLayout directly
 * to change it step by step. The view has y pointing up, so in a continuous layout the last page
 * sits at 0 and page 0 at the top. Expected frames are written out as numbers, apart from the
 * search test, which compares against a plain scan.
 */
#include "ModelFixtures.h"
#include "core/LogCapture.h"

#include "model/document/RZPDFDocument.h"
#include "model/view/PageLayout.h"

#include <QRandomGenerator>
#include <cmath>
#include <limits>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct Options
{
    ViewState state = ViewState::single;
    bool continuous = true;
    bool facingPageOne = true;
    bool rightToLeft = false;
    bool margins = false;
    qint64 start = 0;
};

// Fills in a size for every page first, so cases built here do not touch the rule for unknown
// sizes, which has its own test below.
PageLayout layoutOf(const QList<QSizeF> &sizes, const Options &options)
{
    PageLayout layout(sizes.size());
    for (qsizetype index = 0; index < sizes.size(); ++index)
        layout.setPageSize(index, sizes[index]);
    layout.setViewState(qint32(options.state));
    layout.setContinuousScrolling(options.continuous);
    layout.setFacingPageOne(options.facingPageOne);
    layout.setPagesRightToLeft(options.rightToLeft);
    // Despite its name, needsCommentSpace() opens the margins as a side effect, so it must not be
    // called for a case that wants none.
    if (options.margins)
        layout.needsCommentSpace();
    layout.setStartingPageInView(options.start);
    return layout;
}

struct FrameCase
{
    const char *name;
    QList<QSizeF> sizes;
    Options options;
    QSizeF bounds;
    QList<QRectF> frames; // by page index
};

// Widths and heights all differ, so a frame that is centred on the wrong axis or against the wrong
// page shows up in the numbers.
const QList<QSizeF> kThreeMixed{{600, 800}, {400, 600}, {500, 500}};
const QList<QSizeF> kFourLetter(4, QSizeF(612, 792));

} // namespace

TEST(PageLayout, FramesFollowTheModeTable)
{
    const Options singleColumn;
    Options withMargins;
    withMargins.margins = true;
    Options facing;
    facing.state = ViewState::facing;
    Options facingRtl = facing;
    facingRtl.rightToLeft = true;
    Options firstAlone = facing;
    firstAlone.facingPageOne = false;
    Options firstAloneRtl = firstAlone;
    firstAloneRtl.rightToLeft = true;

    // Single column: the height is 800 + 600 + 500 + 2 × 6 = 1912, so page 0 starts at 1912 - 800
    // = 1112. Comment margins add 150 on both sides, giving 904 and moving pages right by 150.
    // Facing: the width is 2 × 600 + 6 + 4 = 1210. Row (0,1) is 600 + 6 + 400 = 1006 wide and
    // starts at 3 + (1206 - 1006) / 2 = 103, which puts page 1 at 103 + 600 + 6 = 709.
    const FrameCase cases[] = {
        // Centred in the width before it is widened by 4; pages from the top down, 6 apart.
        {"single column", kThreeMixed, singleColumn, {604, 1912}, {{0, 1112, 600, 800}, {100, 506, 400, 600}, {50, 0, 500, 500}}},
        {"single column with comment margins", kThreeMixed, withMargins, {904, 1912},
         {{150, 1112, 600, 800}, {250, 506, 400, 600}, {200, 0, 500, 500}}},
        // Rows (0,1) and (2): pages centred in their row's height; the last page in the left slot.
        {"facing, page one paired", kThreeMixed, facing, {1210, 1306},
         {{103, 506, 600, 800}, {709, 606, 400, 600}, {103, 0, 500, 500}}},
        {"facing, page one paired, right to left", kThreeMixed, facingRtl, {1210, 1306},
         {{509, 506, 600, 800}, {103, 606, 400, 600}, {609, 0, 500, 500}}},
        // Rows (0), (1,2), (3): page 0 in the right slot, page 3 in the left one.
        {"facing, page one alone", kFourLetter, firstAlone, {1234, 2388},
         {{621, 1596, 612, 792}, {3, 798, 612, 792}, {621, 798, 612, 792}, {3, 0, 612, 792}}},
        {"facing, page one alone, right to left", kFourLetter, firstAloneRtl, {1234, 2388},
         {{3, 1596, 612, 792}, {621, 798, 612, 792}, {3, 798, 612, 792}, {621, 0, 612, 792}}},
    };
    for (const FrameCase &each : cases) {
        SCOPED_TRACE(each.name);
        const PageLayout layout = layoutOf(each.sizes, each.options);
        EXPECT_EQ(layout.bounds(), QRectF(QPointF(), each.bounds));
        for (qsizetype index = 0; index < each.frames.size(); ++index)
            EXPECT_EQ(layout.viewRectForPageNo(index), each.frames[index]) << "page " << index;
    }
}

TEST(PageLayout, OnePageOrPairAtATime)
{
    struct Case
    {
        const char *name;
        QList<QSizeF> sizes;
        Options options;
        QSizeF bounds;
        // The starting page comes first and its partner second, whatever side they are drawn on.
        // With start 1 the pair (0,1) is therefore listed as 1, 0.
        QList<qint64> shown;
        QList<QRectF> frames; // of the pages shown, in that order
    };
    Options single;
    single.continuous = false;
    single.start = 1;
    single.margins = true;
    Options facing = single;
    facing.state = ViewState::facing;
    facing.margins = false;
    Options facingRtl = facing;
    facingRtl.rightToLeft = true;
    Options landscapeAlone = facing;
    landscapeAlone.facingPageOne = false;
    landscapeAlone.start = 0;
    Options lastOfOdd = facing;
    lastOfOdd.start = 2;
    // The pair is 600 + 6 + 400 + 4 = 1010 wide, and page 1 is centred in the height at (800 -
    // 600) / 2 = 100. Reading right to left swaps the slots, so page 0 moves to 400 + 6 = 406. A
    // page without a partner reserves a second slot of its own size: 2 × 842 + 6 + 4 = 1694, with
    // the right slot at 848.
    const Case cases[] = {
        {"single with margins", kThreeMixed, single, {704, 600}, {1}, {{150, 0, 400, 600}}},
        {"facing pair", kThreeMixed, facing, {1010, 800}, {1, 0}, {{606, 100, 400, 600}, {0, 0, 600, 800}}},
        {"facing pair right to left", kThreeMixed, facingRtl, {1010, 800}, {1, 0}, {{0, 100, 400, 600}, {406, 0, 600, 800}}},
        // Twice its own width: a lone landscape first page fits its frame exactly.
        {"landscape first page alone", {{842, 595}, {612, 792}}, landscapeAlone, {1694, 595}, {0, 0},
         {{848, 0, 842, 595}, {848, 0, 842, 595}}},
        // The last page of an odd count is its own partner.
        {"last page of an odd count", kThreeMixed, lastOfOdd, {1010, 500}, {2, 2}, {{0, 0, 500, 500}, {0, 0, 500, 500}}},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        const PageLayout layout = layoutOf(each.sizes, each.options);
        EXPECT_EQ(layout.bounds(), QRectF(QPointF(), each.bounds));
        const QList<qint64> shown = layout.pagesInRect({1e6, 1e6, 1, 1});
        EXPECT_EQ(shown, each.shown) << "the rectangle is not consulted";
        // A lone page is listed twice, so code that walks this list has to cope with the
        // duplicate.
        for (qsizetype at = 0; at < shown.size(); ++at) {
            EXPECT_EQ(layout.viewRectForPageNo(shown[at]), each.frames[at]);
            // The page under the pointer is the one of the pair pointed at, whichever starts it.
            EXPECT_EQ(layout.selectedPageAtPoint(each.frames[at].center()), shown[at]);
        }
    }
}

TEST(PageLayout, ThePageUnderThePointer)
{
    Options facing;
    facing.continuous = false;
    facing.state = ViewState::facing;
    facing.start = 1;
    PageLayout layout = layoutOf(kThreeMixed, facing);
    // Outside both pages the nearer centre counts: page 0 spans 0..600, page 1 606..1006.
    EXPECT_EQ(layout.selectedPageAtPoint({-50, 400}), 0);
    EXPECT_EQ(layout.selectedPageAtPoint({2000, 400}), 1);
    // Continuous: the page holding the point, else the nearest; the last page on a tie.
    layout.setContinuousScrolling(true);
    layout.setViewState(qint32(ViewState::single));
    for (qint64 index = 0; index < layout.pageCount(); ++index)
        EXPECT_EQ(layout.selectedPageAtPoint(layout.viewRectForPageNo(index).center()), index);
    // Beyond the last page the last is nearest, until no page is within 10,000 units.
    const QPointF last = layout.viewRectForPageNo(2).center();
    // Page 0 is centred at y 1512 and page 2 at y 250, so this step is 1262 units straight down.
    // One step past page 2 still finds it. Twenty steps are 25,240 units, beyond the search limit,
    // and the answer falls back to 0.
    const QPointF away = last - layout.viewRectForPageNo(0).center();
    EXPECT_EQ(layout.selectedPageAtPoint(last + away), 2);
    EXPECT_EQ(layout.selectedPageAtPoint(last + away * 20), 0);
    // An empty layout also answers 0, so the result alone does not prove that such a page exists.
    EXPECT_EQ(PageLayout().selectedPageAtPoint({10, 10}), 0);
}

TEST(PageLayout, WithoutPagesTheDefaultSizeFrames)
{
    PageLayout layout;
    // One default page, 612 wide, plus the usual 4. A page number with no page behind it gets the
    // default frame too.
    EXPECT_EQ(layout.bounds(), QRectF(0, 0, 616, 792));
    EXPECT_EQ(layout.viewRectForPageNo(3), QRectF(0, 0, 612, 792));
    EXPECT_TRUE(layout.pagesInRect({0, 0, 1000, 1000}).isEmpty());
    EXPECT_EQ(layout.specCenter(), QPointF());
    layout.setViewState(qint32(ViewState::facing));
    EXPECT_EQ(layout.bounds(), QRectF(0, 0, 616, 792));
    layout.setContinuousScrolling(false);
    // One pair at a time adds the gap but reserves no second slot when there are no pages: 612 + 6
    // + 4 = 622.
    EXPECT_EQ(layout.bounds(), QRectF(0, 0, 622, 792));
    EXPECT_TRUE(layout.pagesInRect({}).isEmpty());
}

TEST(PageLayout, OddViewStatesAndCommentMargins)
{
    PageLayout layout = layoutOf(kThreeMixed, {});
    // 5 matches no view state and falls back to single instead of being stored.
    layout.setViewState(5);
    EXPECT_EQ(layout.viewState(), ViewState::single);
    // Returns whether the call changed anything: true when it opens the margins, false once they
    // are open.
    EXPECT_TRUE(layout.needsCommentSpace());
    const QRectF opened = layout.bounds();
    EXPECT_FALSE(layout.needsCommentSpace()) << "a second time changes nothing";
    EXPECT_EQ(layout.bounds(), opened);
    EXPECT_EQ(layout.noteMargin(), PageLayout::kCommentMargin);
}

TEST(PageLayout, UnknownSizesTakePageZerosUntilKnown)
{
    // Thousands of pages lay out from page 0's size alone.
    const qint64 count = 12000;
    PageLayout layout(count);
    EXPECT_EQ(layout.pageSize(7), QSizeF(612, 792)) << "nothing known: the default";
    layout.setPageSize(0, {500, 700});
    EXPECT_FALSE(layout.isPageSizeKnown(7));
    EXPECT_EQ(layout.pageSize(7), QSizeF(500, 700));
    // The gaps lie between pages, one fewer than the pages: 8,400,000 + 71,994 = 8,471,994.
    EXPECT_DOUBLE_EQ(layout.bounds().height(), 700.0 * count + 6.0 * (count - 1));
    EXPECT_EQ(layout.viewRectForPageNo(count - 1), QRectF(0, 0, 500, 700));

    layout.setPageSize(count - 1, {800, 400});
    // One wider page widens the whole column, so the others are centred again at (800 - 500) / 2 =
    // 150. The page above the last one starts at 400 + 6 = 406.
    EXPECT_EQ(layout.bounds(), QRectF(0, 0, 804, 700.0 * (count - 1) + 400 + 6.0 * (count - 1)));
    EXPECT_EQ(layout.viewRectForPageNo(count - 1), QRectF(0, 0, 800, 400));
    EXPECT_EQ(layout.viewRectForPageNo(count - 2), QRectF(150, 406, 500, 700));

    // Sizes arriving for pages that were assumed right move nothing.
    const QRectF before = layout.viewRectForPageNo(2);
    for (qint64 index = 1; index < count - 1; ++index)
        layout.setPageSize(index, {500, 700});
    EXPECT_EQ(layout.viewRectForPageNo(2), before);
    layout.setPageSize(3, {500, 710});
    EXPECT_EQ(layout.viewRectForPageNo(2), before.translated(0, 10)) << "the page below grew: y is up";

    layout.setPageCount(3);
    EXPECT_EQ(layout.pageSize(2), QSizeF(500, 700)) << "the lost last page's size went with it";
}

TEST(PageLayout, PagesInRectFindsEveryPageTheRectMeets)
{
    // The binary search over rows against a plain scan of every frame, in every continuous mode.
    QList<QSizeF> sizes;
    // The fixed seed gives the same sizes and probes on each run, so a failing probe number can be
    // reproduced.
    QRandomGenerator random(49);
    // An odd count matters for facing pages. With page one paired, the last page is left alone in
    // its row; with page one alone, the other 300 pair up evenly.
    for (int index = 0; index < 301; ++index)
        sizes.append(QSizeF(200 + random.bounded(600), 200 + random.bounded(800)));
    for (const ViewState state : {ViewState::single, ViewState::facing})
        for (const bool facingPageOne : {true, false}) {
            Options options;
            options.state = state;
            options.facingPageOne = facingPageOne;
            const PageLayout layout = layoutOf(sizes, options);
            const QRectF bounds = layout.bounds();
            for (int probe = 0; probe < 200; ++probe) {
                // The corner lies inside the bounds, but the size may carry the rectangle past the
                // right or top edge, which covers searches that run off the first row.
                const QRectF rect(random.bounded(bounds.width()), random.bounded(bounds.height()), 1 + random.bounded(900),
                                  1 + random.bounded(3000));
                QList<qint64> expected;
                for (qint64 index = 0; index < layout.pageCount(); ++index)
                    if (layout.viewRectForPageNo(index).intersects(rect))
                        expected.append(index);
                // Order counts as well as content: the pages must come back by rising index, as
                // the scan collects them.
                ASSERT_EQ(layout.pagesInRect(rect), expected) << "probe " << probe;
            }
        }
}

TEST(PageLayout, UnusableSizesLayOutAsLetterWithALoggedLine)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // Zero, negative, not-a-number, infinite and finite but huge sizes. NaN needs its own case
    // because comparisons such as nan <= 0 are false, so a simple range test can let it through.
    const QList<QSizeF> bad{{0, 792}, {-612, 792}, {612, -1}, {nan, 792}, {612, infinity}, {1e12, 1e12}};
    PageLayout layout(bad.size() + 1);
    LogCapture log;
    for (qsizetype index = 0; index < bad.size(); ++index)
        layout.setPageSize(index, bad[index]);
    layout.setPageSize(bad.size(), {14400, 14400});
    for (qsizetype index = 0; index < bad.size(); ++index)
        EXPECT_EQ(layout.pageSize(index), QSizeF(612, 792)) << "case " << index;
    EXPECT_EQ(layout.pageSize(bad.size()), QSizeF(14400, 14400)) << "the format's largest page is kept";
    // One line for each bad size and none for the 14400 page. The text counts pages from 1, so
    // index 0 appears as page 1.
    ASSERT_EQ(log.lines().size(), bad.size());
    EXPECT_TRUE(log.lines().first().startsWith(u"Page 1 has an unusable size (0 x 792)"_s)) << log.lines().first().toStdString();
    EXPECT_TRUE(std::isfinite(layout.bounds().height()));
}

TEST(PageLayout, ConversionsBetweenViewAndPageSpace)
{
    Options options;
    options.margins = true;
    const PageLayout layout = layoutOf(kThreeMixed, options);
    const QRectF frame = layout.viewRectForPageNo(1);
    // QRectF's topLeft() is the corner with the smallest y, which is the page's lower left when y
    // points up. That makes it the page's origin, and conversion is a plain shift.
    EXPECT_EQ(layout.pageConvertPointFromView(1, frame.topLeft() + QPointF(10, 20)), QPointF(10, 20));
    EXPECT_EQ(layout.convertRectOnPageNoToView({10, 20, 30, 40}, 1), QRectF(frame.x() + 10, frame.y() + 20, 30, 40));
    PageLayout started = layout;
    started.setStartingPageInView(2);
    // The centre is in page 2's own space, half of 500 × 500. In the view the margins put that
    // frame at x 200, where the centre would be (450, 250).
    EXPECT_EQ(started.specCenter(), QPointF(250, 250));
}

TEST(PageLayout, ReadsTheCroppedMediaBoxTurnedByRotate)
{
    // Pages of a document opened the application's way; the second is cropped and turned.
    PdfBuilder pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
    pdf.set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 500 700] >>");
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /CropBox [10 20 410 320] /Rotate 90 >>");
    const auto document = ModelFixtures::opened(pdf.build());
    PageLayout layout(document->pageCount());
    // The document has pages 0 and 1; the indexes 5 and -1 must be skipped without harm.
    layout.readPageSizes(*document, {1, 5, -1});
    EXPECT_TRUE(layout.isPageSizeKnown(1));
    EXPECT_FALSE(layout.isPageSizeKnown(0)) << "only the pages asked for are read";
    // The crop box is 410 - 10 = 400 wide and 320 - 20 = 300 high, and the quarter turn swaps the
    // two.
    EXPECT_EQ(layout.pageSize(1), QSizeF(300, 400));
    layout.readAllPageSizes(*document);
    EXPECT_EQ(layout.pageSize(0), QSizeF(500, 700));
}
