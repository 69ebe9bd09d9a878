/*
 * Checks image calculations on small synthetic pictures: resolution from pixel and point sizes,
 * painting rectangles given in points, and the built-in filters. Points count upwards from the
 * lower edge while pixel rows count downwards from the top, so the expected pixels are mirrored
 * vertically.
 */
#include "model/imprints/RZImageEditing.h"

#include <gtest/gtest.h>

using namespace RZImageEditing;

TEST(ImageEditing, ResolutionIsTheRootMeanSquareRoundedHalfUp)
{
    EXPECT_EQ(dpi(QSize(300, 150), QSizeF(144, 72)), 150);
    // The axes have 200 and 100 dpi: the root of (40000 + 10000) / 2 is 158.1, giving 158. A side
    // of zero, in pixels or points, gives -1.
    EXPECT_EQ(dpi(QSize(200, 100), QSizeF(72, 72)), 158);
    EXPECT_EQ(dpi(QSize(0, 100), QSizeF(72, 72)), -1);
    EXPECT_EQ(dpi(QSize(100, 100), QSizeF(0, 72)), -1);
}

TEST(ImageEditing, FilledRectanglesLandWhereThePointsSayAndBilevelStaysBilevel)
{
    QImage white(200, 100, QImage::Format_RGB32);
    white.fill(Qt::white);
    // The image shown at 100 x 50 points: the lower-left 10 x 10 points are 20 x 20 pixels.
    const QImage painted = fillRects(white, QSizeF(100, 50), {QRectF(0, 0, 10, 10)}, Qt::black);
    // Row 95 is inside the painted square; column 25 lies just right of its 20 pixels and row 75
    // just above them.
    EXPECT_EQ(qGray(painted.pixel(5, 95)), 0);
    EXPECT_EQ(qGray(painted.pixel(25, 95)), 255);
    EXPECT_EQ(qGray(painted.pixel(5, 75)), 255);

    QImage scan(64, 64, QImage::Format_Mono);
    scan.fill(1);
    // The rectangle covers points 32 to 64, the upper half, so row 10 turns black and row 50 stays
    // white.
    const QImage cleared = fillRects(scan, QSizeF(64, 64), {QRectF(0, 32, 64, 32)}, Qt::black);
    EXPECT_EQ(cleared.depth(), 1);
    EXPECT_EQ(qGray(cleared.pixel(10, 10)), 0);
    EXPECT_EQ(qGray(cleared.pixel(10, 50)), 255);
}

TEST(ImageEditing, BuiltInFiltersKeepTheirPromises)
{
    QImage colour(40, 20, QImage::Format_RGB32);
    colour.fill(qRgb(200, 40, 40));
    EXPECT_EQ(applyFilter(colour, Filter::Grey).format(), QImage::Format_Grayscale8);
    EXPECT_EQ(applyFilter(colour, Filter::BlackAndWhite).depth(), 1);
    EXPECT_EQ(qRed(applyFilter(colour, Filter::Lightness, 0.5).pixel(0, 0)), 255);
    EXPECT_EQ(qGreen(applyFilter(colour, Filter::Lightness, -1).pixel(0, 0)), 0);
    EXPECT_EQ(applyFilter(colour, Filter::Downsample, 0.5).size(), QSize(20, 10));
    // A factor of 0 still leaves a small picture, with the proportions kept.
    EXPECT_EQ(applyFilter(colour, Filter::Downsample, 0).size(), QSize(2, 1));
}
