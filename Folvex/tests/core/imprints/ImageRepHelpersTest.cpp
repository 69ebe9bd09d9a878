/*
 * Checks the image helpers on tiny pictures built in memory, so each expected value can be worked
 * out by hand. Each test feeds a picture to one or more helpers and compares the answer or the
 * changed pixels: two-level detection, thresholds, colour conversion, keying a colour to
 * transparent and the choice of encoding. Other formats than grey are used where channel order,
 * row padding or alpha matters.
 */
#include "model/imprints/RZImageRepHelpers.h"

#include <QBPDFKit/document/QBPDFDocument.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Takes the values row by row and needs at least width times height of them, as the iterator is
// not compared with the end. QImage pads rows to four bytes, so pixels are written through
// scanLine().
QImage grey(int width, int height, std::initializer_list<int> values)
{
    QImage image(width, height, QImage::Format_Grayscale8);
    auto value = values.begin();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.scanLine(y)[x] = uchar(*value++);
    return image;
}

TEST(ImageRepHelpersTest, TwoLevelsBlackShareAndThreshold)
{
    EXPECT_TRUE(RZImageRepHelpers::isBitmapReally(grey(4, 1, {0, 255, 255, 0})));
    EXPECT_FALSE(RZImageRepHelpers::isBitmapReally(grey(4, 1, {0, 255, 7, 0})));
    // Level 0 alone counts as black: one pixel of four gives 0.25, and a level of 1 gives nothing.
    EXPECT_FLOAT_EQ(RZImageRepHelpers::proportionBlack(grey(4, 1, {0, 9, 9, 9})), 0.25f);
    EXPECT_FLOAT_EQ(RZImageRepHelpers::proportionBlack(grey(4, 1, {1, 9, 9, 9})), 0.0f);

    // The cut lies between 127 and 128, with the darker side going to index 0.
    const QImage bitmap = RZImageRepHelpers::convertToBitmap(grey(2, 1, {127, 128}), false);
    EXPECT_EQ(bitmap.depth(), 1);
    EXPECT_EQ(bitmap.pixelIndex(0, 0), 0);
    EXPECT_EQ(bitmap.pixelIndex(1, 0), 1);

    // Here the cut is much higher, between 216 and 217, and the picture is changed in place.
    QImage contrast = grey(2, 1, {216, 217});
    RZImageRepHelpers::forceAdjustContrastGrayscale(contrast);
    EXPECT_EQ(contrast.scanLine(0)[0], 0);
    EXPECT_EQ(contrast.scanLine(0)[1], 255);
}

// Colour pictures whose bytes happen to be only 0x00 and 0xFF are not black and white.
TEST(ImageRepHelpersTest, OnlyBlackAndWhitePixelsMakeABitmap)
{
    for (const QRgb colour : {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(255, 255, 0)}) {
        // The formats differ in channel order and pixel size, so the answer cannot rest on one
        // byte layout.
        for (const QImage::Format format : {QImage::Format_RGB888, QImage::Format_RGB32, QImage::Format_RGBA8888}) {
            QImage solid(5, 3, format);
            solid.fill(colour);
            EXPECT_FALSE(RZImageRepHelpers::isBitmapReally(solid)) << colour << ' ' << format;
        }
    }
    QImage blackAndWhite(5, 3, QImage::Format_RGB888);
    blackAndWhite.fill(Qt::white);
    blackAndWhite.setPixel(2, 1, qRgb(0, 0, 0));
    EXPECT_TRUE(RZImageRepHelpers::isBitmapReally(blackAndWhite));
    blackAndWhite.setPixel(3, 1, qRgb(255, 0, 0));
    EXPECT_FALSE(RZImageRepHelpers::isBitmapReally(blackAndWhite));
}

TEST(ImageRepHelpersTest, StridesComeFromTheNewBitmap)
{
    // An odd width gives rows with padding in every layout involved.
    QImage indexed(13, 3, QImage::Format_Indexed8);
    // Index 0 means red, so the result is red only if the colour table was applied.
    indexed.setColorTable({qRgb(255, 0, 0)});
    indexed.fill(0);
    const QImage adjusted = RZImageRepHelpers::colorAdjustedImage(indexed);
    EXPECT_EQ(adjusted.size(), indexed.size());
    EXPECT_EQ(adjusted.pixelFormat().colorModel(), QPixelFormat::RGB);
    // The far corner shows a wrong stride best: 13 one-byte pixels pad to 16 bytes a row, too few
    // for 13 RGB pixels.
    EXPECT_EQ(QColor(adjusted.pixel(12, 2)).red(), 255);
    const QImage rgb(13, 3, QImage::Format_RGB888);
    EXPECT_EQ(RZImageRepHelpers::colorAdjustedImage(rgb), rgb);
}

TEST(ImageRepHelpersTest, PixelsTransparencyAndAlpha)
{
    QImage rgba = RZImageRepHelpers::pixelRepresentation(QImage(4, 2, QImage::Format_RGB32));
    rgba.fill(QColor(10, 20, 30));
    rgba.setPixelColor(3, 0, QColor(10, 21, 30));
    // The point x = 100 lies outside the 4 wide view and is answered from the last column, whose
    // green is 21.
    EXPECT_EQ(RZImageRepHelpers::pixelValueAtPoint(rgba, QSizeF(4, 2), QPointF(100, 0))[1], 21);
    EXPECT_FALSE(RZImageRepHelpers::reallyHasAlpha(rgba));

    QImage keyed = rgba;
    // A tolerance of 0 keys nothing, not even the exact colour. With 2 the exact colour goes but
    // green 21 against 20 stays, and 2.01 takes that too.
    RZImageRepHelpers::makeColorTransparent(keyed, 10, 20, 30, 0);
    EXPECT_FALSE(RZImageRepHelpers::reallyHasAlpha(keyed));
    RZImageRepHelpers::makeColorTransparent(keyed, 10, 20, 30, 2);
    EXPECT_EQ(keyed.pixelColor(3, 0).alpha(), 255);
    EXPECT_EQ(keyed.pixelColor(0, 0).alpha(), 0);
    RZImageRepHelpers::makeColorTransparent(keyed, 10, 20, 30, 2.01f);
    EXPECT_EQ(keyed.pixelColor(3, 0).alpha(), 0);
    EXPECT_TRUE(RZImageRepHelpers::reallyHasAlpha(keyed));
}

TEST(ImageRepHelpersTest, EncodingsByKind)
{
    QImage opaque(8, 8, QImage::Format_RGB32);
    opaque.fill(Qt::red);
    EXPECT_EQ(RZImageRepHelpers::imageData(opaque).extension, u"jpg"_s);
    EXPECT_EQ(RZImageRepHelpers::imageData(grey(2, 2, {0, 1, 2, 3})).extension, u"tiff"_s);
    QImage translucent(8, 8, QImage::Format_ARGB32);
    translucent.fill(QColor(0, 0, 0, 10));
    EXPECT_EQ(RZImageRepHelpers::imageData(translucent).extension, u"tiff"_s);
    const auto mono = RZImageRepHelpers::imageData(RZImageRepHelpers::convertToBitmap(grey(2, 1, {0, 255}), false));
    EXPECT_EQ(mono.extension, u"pdf"_s);
    // The bytes are opened again, since the extension alone does not show that they form a
    // document.
    EXPECT_TRUE(QBPDFDocument::initWithData(mono.data));
}

} // namespace
