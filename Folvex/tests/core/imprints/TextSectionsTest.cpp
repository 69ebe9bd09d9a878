/*
 * Runs the column and section finder over small greyscale pictures painted for each case. One
 * helper draws black blocks on white, the other starts a column search and returns the rectangles
 * it finds. The tests pin that blank strips divide a rectangle, that solid ink comes back whole,
 * that blank areas give nothing, and that sections count rows from the bottom edge.
 */
#include "model/imprints/RZTextSections.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

// A white grey picture with black blocks.
QImage pictureWithBlocks(QSize size, const QList<QRect> &blocks)
{
    QImage picture(size, QImage::Format_Grayscale8);
    picture.fill(255);
    QPainter painter(&picture);
    for (const QRect &block : blocks)
        painter.fillRect(block, Qt::black);
    return picture;
}

// Each search starts at depth 0 with its own empty separator list, so no call is affected by an
// earlier one. The separators found are dropped.
QList<QRect> columns(const QImage &picture, QRect rect)
{
    int depth = 0;
    QList<QRect> separators;
    return RZTextSections::columnsInRect(picture, rect, depth, separators);
}

} // namespace

TEST(TextSections, BlankBandsAndGapsSplitBlocks)
{
    const QRect left(10, 10, 80, 180), right(130, 10, 60, 180);
    // The left block ends at column 89 and the right one starts at 130, leaving 40 blank columns.
    // The exact cut is left open: a result may include some of the gap but must not reach the
    // other block.
    const QList<QRect> sideBySide = columns(pictureWithBlocks({200, 200}, {left, right}), {0, 0, 200, 200});
    ASSERT_EQ(sideBySide.size(), 2);
    EXPECT_TRUE(sideBySide[0].contains(left)) << sideBySide[0].x() << "," << sideBySide[0].width();
    EXPECT_TRUE(sideBySide[1].contains(right));
    EXPECT_FALSE(sideBySide[0].intersects(right));

    const QRect top(10, 10, 180, 40), bottom(10, 70, 180, 40);
    const QList<QRect> stacked = columns(pictureWithBlocks({200, 120}, {top, bottom}), {0, 0, 200, 120});
    ASSERT_EQ(stacked.size(), 2);
    EXPECT_TRUE(stacked[0].contains(top));
    EXPECT_TRUE(stacked[1].contains(bottom));
}

TEST(TextSections, LeavesSolidAndBlankRects)
{
    const QImage ink = pictureWithBlocks({100, 100}, {{0, 0, 100, 100}});
    EXPECT_EQ(columns(ink, {0, 0, 100, 100}), QList<QRect>{QRect(0, 0, 100, 100)});
    EXPECT_EQ(columns(ink, {0, 0, 26, 100}), QList<QRect>{QRect(0, 0, 26, 100)}); // too narrow to cut
    const QImage blank = pictureWithBlocks({100, 100}, {});
    EXPECT_TRUE(columns(blank, {0, 0, 100, 100}).isEmpty());
    EXPECT_TRUE(columns(blank, {0, 0, 26, 100}).isEmpty());
    EXPECT_TRUE(columns(blank, {500, 500, 50, 50}).isEmpty()); // outside the picture
}

TEST(TextSections, SectionsCountRowsUpwards)
{
    const QImage picture = pictureWithBlocks({200, 120}, {{10, 10, 180, 40}});
    const QList<QRect> sections = RZTextSections::sectionsInRect(picture, {0, 0, 200, 120});
    ASSERT_EQ(sections.size(), 1);
    // The block covers rows 10 to 49 from the top. Counted from the bottom of 120 rows, these are
    // 70 to 109, so the section must start at 70 or lower and end at 109 or higher.
    EXPECT_LE(sections[0].y(), 120 - 50);
    EXPECT_GE(sections[0].bottom(), 120 - 11);
}
