#include "model/commands/PageGridLayout.h"

#include <gtest/gtest.h>

namespace {

using Facing = PageGridLayout::Facing;

// `count` pages 100 × 150 grid points (scale 1), formatted for `width`.
PageGridLayout grid(int count, double width, Facing facing)
{
    PageGridLayout layout;
    layout.setPageSizes(QList<QSizeF>(count, QSizeF(100, 150)));
    layout.setZoom(1 / PageGridLayout::baseScale);
    layout.format(width, facing);
    return layout;
}

QList<qint64> lineValues(const PageGridLayout &layout, qsizetype line)
{
    QList<qint64> values;
    for (const auto &element : layout.lines().at(line).elements)
        values.append(element.value);
    return values;
}

constexpr qint64 E = PageGridLayout::edgeNumber;
constexpr qint64 F = PageGridLayout::facingGapNumber;
constexpr qint64 B = PageGridLayout::betweenGapNumber;
constexpr qint64 K = PageGridLayout::blankFacingPageNumber;

} // namespace

TEST(PageGridLayout, LinesHoldWhatFitsTheirWidth)
{
    // At 300 two cells of 100 fit (16 + 100 + 16 + 100 + 16 = 248); a third would need 364.
    const PageGridLayout single = grid(3, 300, Facing::none);
    ASSERT_EQ(single.lines().size(), 2);
    EXPECT_EQ(lineValues(single, 0), (QList<qint64>{E, 0, B, 1, E}));
    EXPECT_EQ(lineValues(single, 1), (QList<qint64>{E, 2, E}));
    EXPECT_DOUBLE_EQ(single.horizontalOffset(), (300 - 248) / 2.0);
    EXPECT_EQ(single.rectForPage(1), QRectF(26 + 132, 16, 100, 150));
    EXPECT_EQ(single.rectForPage(2), QRectF(26 + 16, 16 + 150 + 16, 100, 150));
    EXPECT_EQ(single.rectForPage(3), QRectF());

    // Left to right the first pair is a blank and page 0; pairs never split.
    const PageGridLayout facing = grid(3, 300, Facing::leftToRight);
    EXPECT_EQ(lineValues(facing, 0), (QList<qint64>{E, K, F, 0, E}));
    EXPECT_EQ(lineValues(facing, 1), (QList<qint64>{E, 1, F, 2, E}));

    // Right to left with an even count the last pair is a blank and the last page.
    const PageGridLayout even = grid(4, 300, Facing::rightToLeft);
    EXPECT_EQ(lineValues(even, 0), (QList<qint64>{E, 0, F, K, E}));
    EXPECT_EQ(lineValues(even, 1), (QList<qint64>{E, 2, F, 1, E}));
    EXPECT_EQ(lineValues(even, 2), (QList<qint64>{E, K, F, 3, E}));
    EXPECT_EQ(grid(3, 300, Facing::rightToLeft).lines().size(), 2);

    // A page wider than the grid still gets a line; an empty document has none.
    EXPECT_EQ(grid(2, 50, Facing::none).lines().size(), 2);
    EXPECT_TRUE(grid(0, 300, Facing::none).lines().isEmpty());
}

TEST(PageGridLayout, HitsNamePagesAndTheGapsBetweenThem)
{
    const PageGridLayout single = grid(3, 300, Facing::none);
    const double x0 = single.horizontalOffset();
    struct Case
    {
        QPointF at;
        RZSignedRange hit;
    } cases[] = {
        {{x0 + 50, 90}, {0, 1}},    // on page 0
        {{x0 + 124, 90}, {0, 2}},   // between 0 and 1
        {{x0 + 5, 90}, {-1, 2}},    // the first line's leading edge
        {{x0 + 245, 90}, {1, 2}},   // the closing edge of line 0
        {{299, 90}, {1, 2}},        // right of everything
        {{x0 + 5, 250}, {1, 2}},    // line 1's leading edge: after the last page of line 0
        {{x0 + 50, 250}, {2, 1}},   // page 2
        {{x0 + 50, 5000}, {2, 1}},  // below every line: the last line
        {{x0 + 50, -50}, {0, 1}},   // above: the first line
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x() << "," << c.at.y());
        EXPECT_EQ(single.hit(c.at), c.hit);
    }

    // Right to left (width 250 holds one pair a line: 16 + 100 + 4 + 100 + 16).
    const PageGridLayout rtl = grid(4, 250, Facing::rightToLeft);
    const double r0 = rtl.horizontalOffset();
    const double line1 = rtl.rectForPage(2).center().y();
    const double line2 = rtl.rectForPage(3).center().y();
    EXPECT_EQ(rtl.hit({r0 + 170, rtl.rectForPage(0).center().y()}), (RZSignedRange{-1, 2})) << "the blank of the first pair";
    EXPECT_EQ(rtl.hit({r0 + 118, line1}), (RZSignedRange{1, 2})) << "between 2 | 1";
    EXPECT_EQ(rtl.hit({r0 + 5, line1}), (RZSignedRange{0, 2}));
    EXPECT_EQ(rtl.hit({r0 + 230, line2}), (RZSignedRange{3, 2})) << "the closing edge after the last page";
}

TEST(PageGridLayout, ArrowsMoveBetweenLinesAndStayOnTheOuterOnes)
{
    const PageGridLayout layout = grid(5, 300, Facing::none);
    EXPECT_EQ(layout.pageBelow(1), 3);
    EXPECT_EQ(layout.pageAbove(3), 1);
    EXPECT_EQ(layout.pageAbove(1), 1);
    EXPECT_EQ(layout.pageBelow(4), 4);
    EXPECT_EQ(layout.pageBelow(3), 4) << "a point past the last cell of the line below gives its gap";
}

TEST(PageGridLayout, CellsInASightAreThoseItMeets)
{
    const PageGridLayout layout = grid(2000, 300, Facing::none);
    const auto cells = layout.cellsIn(QRectF(0, 0, 300, 400));
    ASSERT_EQ(cells.size(), 6);
    EXPECT_EQ(cells.first().page, 0);
    EXPECT_EQ(cells.last().page, 5);
    EXPECT_EQ(layout.cells().size(), 2000);
    EXPECT_EQ(layout.gapRect(0), QRectF(layout.rectForPage(0).right(), 16, 16, 150));
    EXPECT_EQ(layout.gapRect(-1).right(), layout.rectForPage(0).left());
}

TEST(PageGridLayout, APageWiderThanTheColumnIsDrawnSmallerToFitIt)
{
    PageGridLayout layout;
    layout.setPageSizes({QSizeF(100, 150), QSizeF(300, 100)});
    layout.setZoom(1 / PageGridLayout::baseScale);
    layout.format(200, Facing::none);
    // The landscape page takes the column less its edges, its height in proportion.
    const QRectF landscape = layout.rectForPage(1);
    EXPECT_DOUBLE_EQ(landscape.width(), 200 - 2 * PageGridLayout::edgeWidth);
    EXPECT_DOUBLE_EQ(landscape.height(), landscape.width() / 3);
    EXPECT_EQ(layout.rectForPage(0).size(), QSizeF(100, 150));
}
