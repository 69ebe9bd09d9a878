/*
 * Pins the expected results of the helpers used to pick and drag a rectangle's handles, compare
 * and fit sizes, and clamp integers. The cases put y upwards: the edge at y = 50 of a 0 to 50
 * rectangle is its top.
 */
#include <QBPDFKit/geometry/BoundedInt.h>
#include <QBPDFKit/geometry/GeometryHelpers.h>

#include <gtest/gtest.h>

using namespace qbpdf;

TEST(GeometryHelpersTest, HandlesFollowTheEdgesWithAGapBeforeTheTopRightCorner)
{
    const QRectF rect(0, 0, 100, 50);
    EXPECT_EQ(dragArea(rect, {50, 50}, 5), DragArea::top);
    EXPECT_EQ(dragArea(rect, {95, 50}, 5), std::nullopt);
    EXPECT_EQ(dragArea(rect, {50, 25}, 5), DragArea::inside);
    EXPECT_EQ(dragArea(rect, {0, 0}, 5), DragArea::bottomLeft);
    EXPECT_EQ(dragArea(rect, {0, 25}, 5), DragArea::left);
}

TEST(GeometryHelpersTest, DraggingAHandleStopsAtTheSmallestSide)
{
    // The opposite edge stays put and a side stops at 5: dragging the bottom edge up by 80 leaves
    // it at 45, 5 below the top at 50.
    struct Case
    {
        DragArea handle;
        QPointF offset;
        QRectF expected;
    };
    const QRectF rect(0, 0, 100, 50);
    for (const Case &c : {Case{DragArea::topLeft, {-10, 10}, {-10, 0, 110, 60}},
                          Case{DragArea::bottom, {0, 80}, {0, 45, 100, 5}},
                          Case{DragArea::right, {-200, 0}, {0, 0, 5, 50}},
                          Case{DragArea::inside, {3, 4}, {3, 4, 100, 50}}})
        EXPECT_EQ(adjust(rect, c.handle, c.offset, 5), c.expected) << int(c.handle);
}

TEST(GeometryHelpersTest, ValuesComparedInThousandthsAndSizesAndUnions)
{
    // Values are cut to whole thousandths towards zero, not compared by distance: 1.0001 and
    // 1.0005 both give 1000, 0.9999 gives 999, and both ±0.0009 give 0.
    EXPECT_TRUE(approxEqual(QPointF(1.0001, 0), QPointF(1.0005, 0)));
    EXPECT_FALSE(approxEqual(QPointF(0.9999, 0), QPointF(1.0001, 0)));
    EXPECT_TRUE(approxEqual(QPointF(-0.0009, 0), QPointF(0.0009, 0)));
    EXPECT_FALSE(isPortrait(QSizeF(10, 10)));
    EXPECT_EQ(applying(QSizeF(10, 30), 1), QSizeF(10, 10));
    EXPECT_EQ(applying(QSizeF(10, 30), 2), QSizeF(15, 30));
    EXPECT_TRUE(std::isinf(unionRect({}).x()));
    EXPECT_EQ(unionRect({QRectF(1, 2, 3, 4)}), QRectF(1, 2, 3, 4));
    // The right edge is outside the rectangle while its origin is inside.
    EXPECT_FALSE(containsPoint(QRectF(0, 0, 10, 10), {10, 5}));
    EXPECT_TRUE(containsPoint(QRectF(0, 0, 10, 10), {0, 0}));
    EXPECT_EQ(corners(QRectF(0, 0, 2, 1)).first(), QPointF(0, 1));
}

TEST(GeometryHelpersTest, BoundedIntClampsEveryWrite)
{
    BoundedInt zoom(9, 0, 6);
    EXPECT_EQ(zoom.wrappedValue(), 6);
    zoom.setWrappedValue(-3);
    EXPECT_EQ(zoom.wrappedValue(), 0);
    zoom.setWrappedValue(4);
    EXPECT_EQ(zoom.wrappedValue(), 4);
}
