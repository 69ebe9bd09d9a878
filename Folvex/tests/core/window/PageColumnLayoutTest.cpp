/*
 * Checks the layout of pages in one scaled column, with a gap above, between and below them and at
 * both sides of the widest page. The same geometry is then read backwards, from a vertical stretch
 * or a point to page indexes.
 */
#include "model/document/PageColumnLayout.h"

#include <gtest/gtest.h>

namespace {

constexpr double gap = PageColumnLayout::gap;

TEST(PageColumnLayoutTest, StacksCentredPagesWithGaps)
{
    const PageColumnLayout layout({{612, 792}, {300, 200}}, 2);
    EXPECT_EQ(layout.size(), QSizeF(1224 + 2 * gap, gap + 1584 + gap + 400 + gap));
    EXPECT_EQ(layout.pageRect(0), QRectF(gap, gap, 1224, 1584));
    EXPECT_EQ(layout.pageRect(1), QRectF((1224 + 2 * gap - 600) / 2, 2 * gap + 1584, 600, 400));
}

TEST(PageColumnLayoutTest, FindsThePagesOfAStretchAndUnderAPoint)
{
    const PageColumnLayout layout(QList<QSizeF>(10, QSizeF(100, 100)), 1);
    // Page i spans [gap + i * (100 + gap), + 100).
    const double pitch = 100 + gap;
    // The range is half open: first is included, last is not. Equal values mean no page, as for a
    // stretch inside the top gap (0, 0) or below the last page (10, 10).
    struct Case { double top, bottom; qsizetype first, last; };
    for (const Case &c : {Case{0, 1, 0, 0}, Case{0, gap + 1, 0, 1}, Case{gap + 99, gap + 101, 0, 1},
                          Case{gap + 50, gap + pitch + 1, 0, 2}, Case{gap + 9 * pitch, 1e9, 9, 10},
                          Case{-50, 1e9, 0, 10}, Case{1e8, 1e9, 10, 10}}) {
        EXPECT_EQ(layout.pagesBetween(c.top, c.bottom), std::pair(c.first, c.last)) << c.top << " " << c.bottom;
    }
    EXPECT_EQ(layout.pageAt({gap + 50, gap + 3 * pitch + 10}), 3);
    // Page 2 ends at gap + 2 * pitch + 100, which equals 3 * pitch, so this point is one unit
    // below it.
    EXPECT_EQ(layout.pageAt({gap + 50, 3 * pitch + 1}), -1); // the gap above page 3
    EXPECT_EQ(layout.pageAt({1, gap + 10}), -1);             // beside the page
}

TEST(PageColumnLayoutTest, TwoThousandPagesKeepEveryPageReachable)
{
    const PageColumnLayout layout(QList<QSizeF>(2000, QSizeF(612, 792)), 1.5);
    EXPECT_DOUBLE_EQ(layout.size().height(), gap + 2000 * (792 * 1.5 + gap));
    const QRectF last = layout.pageRect(1999);
    const auto lastPages = std::pair<qsizetype, qsizetype>(1999, 2000);
    // The last page is 1188 high, so the bottom 900 units touch no other page.
    EXPECT_EQ(layout.pagesBetween(layout.size().height() - 900, layout.size().height()), lastPages);
    EXPECT_EQ(layout.pageAt(last.center()), 1999);
}

TEST(PageColumnLayoutTest, ClampsDamagedPageSizes)
{
    // Each side is clamped by itself to 1 to 14400, so the 10 survives beside the oversized
    // 200000.
    const PageColumnLayout layout({{0, 0}, {-5, 1e9}, {200000, 10}}, 1);
    EXPECT_EQ(layout.pageRect(0).size(), QSizeF(1, 1));
    EXPECT_EQ(layout.pageRect(1).size(), QSizeF(1, 14400));
    EXPECT_EQ(layout.pageRect(2).size(), QSizeF(14400, 10));
}

} // namespace
