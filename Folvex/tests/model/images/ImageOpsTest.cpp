/*
 * Checks the picture operations on small images made in memory: cropping, skew, exposure and
 * contrast, resampling, masks and making a colour transparent. Most effects are measured on a grey
 * ramp, where the mean shows brightness and the standard deviation shows contrast, so no stored
 * reference pictures are needed. Sizes, colour depths and single pixels are compared exactly where
 * the result is fixed, and with a margin where rounding or clipping plays a part.
 */
#include "model/images/ImageOps.h"

#include <QImage>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// A horizontal grey ramp from 40 to 215, so contrast and exposure changes show in its spread.
QImage ramp(QSize size = {64, 16})
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            // Dividing by width - 1 makes the last column exactly 40 + 175 = 215. The width must
            // therefore be at least 2.
            const int v = 40 + 175 * x / (size.width() - 1);
            image.setPixel(x, y, qRgb(v, v, v));
        }
    return image;
}

double mean(const QImage &image)
{
    // For a grey pixel qGray gives its level back unchanged, so on the ramp this is the plain
    // average. The image must have pixels, as their number is the divisor.
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += qGray(image.pixel(x, y));
    return sum / (image.width() * image.height());
}

double deviation(const QImage &image)
{
    // The standard deviation over all pixels, the measure of contrast here: a flat picture gives
    // 0.
    const double m = mean(image);
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += std::pow(qGray(image.pixel(x, y)) - m, 2);
    return std::sqrt(sum / (image.width() * image.height()));
}

TEST(ImageOpsTest, CropPixelsCountRowsFromTheTopOfAPageSpaceRectangle)
{
    // Page space counts y upwards and pixel rows count downwards. The lower-left selection covers
    // y 200 to 210, the lower half of the picture, and so starts at row (220 - 210) * 2 = 20. The
    // selection that sticks out is first cut to 100..110 by 200..210, which makes 20 by 20 pixels.
    const QRectF bounds(100, 200, 50, 20); // 100 x 40 pixels shown at 2 pixels a point
    const struct
    {
        QRectF selection;
        QRect pixels;
    } cases[] = {
        {bounds, QRect(0, 0, 100, 40)},
        {QRectF(100, 200, 25, 20), QRect(0, 0, 50, 40)},  // left half
        {QRectF(100, 200, 25, 10), QRect(0, 20, 50, 20)}, // lower-left quarter: the lower rows
        {QRectF(90, 190, 20, 20), QRect(0, 20, 20, 20)},  // clipped to the picture
        {QRectF(0, 0, 10, 10), QRect()},                  // misses
    };
    for (const auto &c : cases)
        EXPECT_EQ(ImageOps::cropPixels({100, 40}, bounds, c.selection), c.pixels) << c.selection.x();
    // An empty crop gives a null image, which callers can test for.
    EXPECT_TRUE(ImageOps::crop(ramp(), QRect()).isNull());
    // The crop is cut to the picture: from column 60 of 64 there are 4 left, and no padding is
    // added.
    EXPECT_EQ(ImageOps::crop(ramp(), QRect(60, 0, 10, 10)).size(), QSize(4, 10));
}

TEST(ImageOpsTest, CroppedBoundsKeepThePlaceOrFillTheOldFrameCentred)
{
    const QRectF frame(0, 0, 200, 100);
    const QRectF leftHalf(0, 0, 100, 100), lowerLeftQuarter(0, 0, 100, 50);
    // With false the cropped part stays where it was on the page.
    EXPECT_EQ(ImageOps::croppedBounds(frame, leftHalf, false), leftHalf);
    // With true it grows to fill the old frame in its own proportions. The left half is already as
    // high as the frame, so it keeps its size and is centred at (200 - 100) / 2 = 50.
    EXPECT_EQ(ImageOps::croppedBounds(frame, leftHalf, true), QRectF(50, 0, 100, 100));
    // The quarter is 100 by 50 and has the frame's proportions, so doubling it fills the frame
    // exactly.
    EXPECT_EQ(ImageOps::croppedBounds(frame, lowerLeftQuarter, true), frame);
}

TEST(ImageOpsTest, ContrastFactorLowersBelowZeroAndRaisesAbove)
{
    // Opposite settings give reciprocal factors, 4 and 1/4, and 0 leaves the contrast alone.
    EXPECT_DOUBLE_EQ(ImageOps::contrastFactor(0), 1);
    EXPECT_DOUBLE_EQ(ImageOps::contrastFactor(1), 4);
    EXPECT_DOUBLE_EQ(ImageOps::contrastFactor(-1), 0.25);
}

TEST(ImageOpsTest, AdjustChangesSpreadAndBrightnessAndNeutralKeepsThePixels)
{
    const QImage source = ramp();
    // The arguments after the image are skew, exposure and contrast. At -1 the factor is 0.25, so
    // the spread falls well below the half asked for here.
    EXPECT_LT(deviation(ImageOps::adjust(source, 0, 0, -1)), deviation(source) / 2);
    // The test asks merely for more spread, not four times as much, because levels are cut off at
    // 0 and 255.
    EXPECT_GT(deviation(ImageOps::adjust(source, 0, 0, 1)), deviation(source));
    EXPECT_GT(mean(ImageOps::adjust(source, 0, 0.5, 0)), mean(source) + 20);
    EXPECT_LT(mean(ImageOps::adjust(source, 0, -0.5, 0)), mean(source) - 20);
    const QImage neutral = ImageOps::adjust(source, 0, 0, 0);
    // One row is enough, as the rows of the ramp are all alike. A difference of one level is
    // allowed for rounding.
    for (int x = 0; x < source.width(); ++x)
        EXPECT_NEAR(qGray(neutral.pixel(x, 3)), qGray(source.pixel(x, 3)), 1) << x;
}

TEST(ImageOpsTest, SkewRepeatsTheEdgesAndKeepsOneBitPicturesOneBit)
{
    QImage mono(40, 40, QImage::Format_Mono);
    mono.fill(1);
    const QImage turned = ImageOps::adjust(mono, 1, 0, 0);
    // A 1-bit picture must not come back in a deeper format because it was turned, and turning
    // must not enlarge it either.
    EXPECT_EQ(turned.depth(), 1);
    EXPECT_EQ(turned.size(), mono.size());
    const QImage colour = ImageOps::adjust(ramp({40, 40}), 2, 0, 0);
    // Turning uncovers the corners. They must be filled from the edge pixels and not left
    // transparent.
    EXPECT_EQ(qAlpha(colour.pixel(0, 0)), 255);
    EXPECT_EQ(qAlpha(colour.pixel(39, 39)), 255);
    EXPECT_NE(colour.pixel(20, 2), ramp({40, 40}).pixel(20, 2)); // turned, not merely copied
}

TEST(ImageOpsTest, ResampleScalesDownOnlyAndChangesTheColourModel)
{
    // A ratio of 2 leaves the size at 64 by 16, since enlarging would add no detail. The colour
    // model sets the depth apart from the size: 32 bits kept, 8 for grey, 1 for both 1-bit models.
    const QImage source = ramp({64, 16});
    const struct
    {
        double ratio;
        ImageOps::Colour colour;
        QSize size;
        int depth;
    } cases[] = {
        {0.5, ImageOps::Colour::Keep, {32, 8}, 32},   {1.0, ImageOps::Colour::Keep, {64, 16}, 32},
        {2.0, ImageOps::Colour::Keep, {64, 16}, 32},  {0.5, ImageOps::Colour::Grey, {32, 8}, 8},
        {0.25, ImageOps::Colour::Mono, {16, 4}, 1},   {0.5, ImageOps::Colour::MonoDithered, {32, 8}, 1},
    };
    for (const auto &c : cases) {
        const QImage out = ImageOps::resample(source, c.ratio, c.colour);
        EXPECT_EQ(out.size(), c.size) << c.ratio;
        EXPECT_EQ(out.depth(), c.depth) << c.ratio;
    }
    // Scaling down mixes pixels into grey levels, yet with Keep a 1-bit picture must end as 1-bit
    // again.
    QImage mono(40, 40, QImage::Format_Mono);
    mono.fill(0);
    EXPECT_EQ(ImageOps::resample(mono, 0.5, ImageOps::Colour::Keep).depth(), 1);
}

// A mask becomes the alpha channel at the picture's size, the colours under it untouched; every
// colour model of Resample keeps it, unblended colours deciding the grey and 1-bit levels.
TEST(ImageOpsTest, AMaskBecomesTheAlphaChannelAndResampleKeepsIt)
{
    QImage colours(8, 4, QImage::Format_RGB888);
    // The grey level of this red is (120 * 11 + 20 * 16 + 20 * 5) / 32 = 54, well below 128, so
    // the 1-bit models turn it dark as long as no white is mixed in.
    colours.fill(QColor(120, 20, 20));
    // Half the picture's size on purpose: the mask has to be scaled up to 8 by 4. Its left half is
    // 0, transparent, and its right half 255, opaque.
    QImage mask(4, 2, QImage::Format_Grayscale8);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            mask.scanLine(y)[x] = x < 2 ? 0 : 255;
    const QImage masked = ImageOps::withAlpha(colours, mask);
    ASSERT_EQ(masked.size(), QSize(8, 4));
    // The pixel is fully transparent but still has its red.
    EXPECT_EQ(masked.pixel(0, 0), qRgba(120, 20, 20, 0));
    EXPECT_EQ(masked.pixel(7, 3), qRgba(120, 20, 20, 255));
    // Without a mask the picture gets no alpha channel at all, not one that is opaque throughout.
    EXPECT_EQ(ImageOps::withAlpha(colours, QImage()).hasAlphaChannel(), false);

    for (const ImageOps::Colour colour :
         {ImageOps::Colour::Keep, ImageOps::Colour::Grey, ImageOps::Colour::Mono, ImageOps::Colour::MonoDithered}) {
        SCOPED_TRACE(int(colour));
        // Brought to one format, so that the same pixel checks work for all four colour models.
        const QImage out = ImageOps::resample(masked, 0.5, colour).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(out.size(), QSize(4, 2));
        // At half size the mask's edge falls between columns 1 and 2, so the two corners looked at
        // are clear of it.
        EXPECT_EQ(qAlpha(out.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(out.pixel(3, 1)), 255);
        // Red over nothing is dark: grey levels and 1-bit thresholds see the red, not white.
        EXPECT_LT(qGray(out.pixel(3, 1)), 128);
    }
    // The colours under transparent pixels stay theirs (not black), so that no fringe shows
    // where readers smooth the picture.
    EXPECT_EQ(ImageOps::resample(masked, 0.5, ImageOps::Colour::Keep).pixel(0, 0), qRgba(120, 20, 20, 0));
}

TEST(ImageOpsTest, MakeTransparentClearsThePickedColourWithinTheTolerance)
{
    // Two pure whites, one near white and one red: the near white tests the tolerance, and the
    // white on the far side of the red shows that equal pixels need not be connected.
    QImage image(4, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(255, 255, 255));
    image.setPixel(1, 0, qRgb(250, 250, 250));
    image.setPixel(2, 0, qRgb(200, 30, 30));
    image.setPixel(3, 0, qRgb(255, 255, 255));
    const auto alphas = [](const QImage &out) {
        QList<int> list;
        for (int x = 0; x < out.width(); ++x)
            list.append(out.pixelColor(x, 0).alpha());
        return list;
    };
    // A tolerance of 0 clears nothing, not even the picked pixel itself.
    EXPECT_EQ(alphas(ImageOps::makeTransparent(image, {0, 0}, 0)), (QList<int>{255, 255, 255, 255}));
    // The near white differs from white by 5 of 255 in each channel, about 0.02, and so falls
    // within 0.1. The red does not.
    EXPECT_EQ(alphas(ImageOps::makeTransparent(image, {0, 0}, 0.1)), (QList<int>{0, 0, 255, 0}));
    EXPECT_EQ(alphas(ImageOps::makeTransparent(image, {2, 0}, 0.01)), (QList<int>{255, 255, 0, 255}));
    // Column 4 lies just past the last pixel. There is no colour to pick there, and the result is
    // a null image.
    EXPECT_TRUE(ImageOps::makeTransparent(image, {4, 0}, 0.5).isNull());
}

} // namespace
