/*
 * Tests the arithmetic for recognising text in scans: the bitmap size and format for a page, the
 * share of black in a grey image, the verdict on whether a page is a candidate, and the paper size
 * for an oversized scan. Most of it runs from tables of page sizes. The verdict gets the share of
 * black from a callback, which lets the test see whether the page had to be rendered.
 */
#include "model/document/ScanReduction.h"
#include "model/export/OCRImaging.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using OCRImaging::Candidate;

TEST(OCRImaging, BitmapSizesWithAndWithoutTheWidthLimit)
{
    struct Case
    {
        QSizeF bounds;
        float dotsPerInch;
        bool limit;
        QSize pixels;
    };
    // Pixels are points times resolution over 72, so 612 at 300 gives 2550. At 400 it would be
    // 3400, but the limit holds the width at 2550 and the height shrinks with it to 3300.
    // Fractions round up: 100.2 becomes 101.
    const Case cases[] = {
        {{612, 792}, 300, false, {2550, 3300}}, {{612, 792}, 300, true, {2550, 3300}},
        {{612, 792}, 400, true, {2550, 3300}},  {{612, 792}, 400, false, {3400, 4400}},
        {{612, 792}, 72, true, {612, 792}},     {{100.2, 50.1}, 72, false, {101, 51}},
    };
    for (const Case &c : cases) {
        const auto geometry = OCRImaging::bitmapGeometry(c.bounds, c.dotsPerInch, c.limit);
        EXPECT_EQ(geometry.pixels, c.pixels) << c.dotsPerInch << " limit " << c.limit;
    }
    // The limit lowers the scale as well, so drawing with it still fits the smaller bitmap.
    EXPECT_FLOAT_EQ(OCRImaging::bitmapGeometry({612, 792}, 400, true).scale, 300.0f / 72);
    EXPECT_EQ(OCRImaging::formatForBits(32), QImage::Format_ARGB32);
    EXPECT_EQ(OCRImaging::formatForBits(24), QImage::Format_RGB888);
    EXPECT_EQ(OCRImaging::formatForBits(8), QImage::Format_Grayscale8);
    EXPECT_EQ(OCRImaging::formatForBits(16), QImage::Format_Invalid);
}

TEST(OCRImaging, ProportionBlackIsOneOverTheWholeQuotient)
{
    QImage grey(4, 3, QImage::Format_Grayscale8);
    // QImage pads rows to four bytes. A width of four leaves no padding, so the image is exactly
    // 12 bytes of pixels.
    ASSERT_EQ(grey.bytesPerLine(), 4);
    grey.fill(255);
    // Without a black pixel the quotient would divide by zero, so the answer has to be 0.
    EXPECT_FLOAT_EQ(OCRImaging::proportionBlack(grey), 0);
    grey.scanLine(0)[0] = 0;
    grey.scanLine(0)[1] = 0;
    grey.scanLine(1)[0] = 0; // 3 of 12: a quarter
    EXPECT_FLOAT_EQ(OCRImaging::proportionBlack(grey), 0.25f);
    grey.scanLine(1)[1] = 0; // 4 of 12: a third
    EXPECT_FLOAT_EQ(OCRImaging::proportionBlack(grey), 1.0f / 3);
    grey.scanLine(2)[0] = 0; // 5 of 12: 12 / 5 is 2 as a whole number
    EXPECT_FLOAT_EQ(OCRImaging::proportionBlack(grey), 0.5f);
}

TEST(OCRImaging, CandidateVerdicts)
{
    struct Case
    {
        const char *name;
        bool hasText;
        QSizeF bounds;
        float coverage;
        float black;
        Candidate verdict;
        bool renders;
    };
    const QSizeF letter(612, 792);
    // Text settles the verdict first, then the page size, then the coverage, and only then the
    // share of black. Coverage of exactly 60 % is still too little. A quarter black passes and a
    // third does not.
    const Case cases[] = {
        {"text is never a candidate", true, letter, 1, 0, Candidate::no, false},
        {"200 units wide: no verdict", false, {200, 792}, 1, 0, Candidate::undecided, false},
        {"under 72 high: no verdict", false, {612, 71}, 1, 0, Candidate::undecided, false},
        {"exactly 60 % covered", false, letter, 0.6f, 0, Candidate::no, false},
        {"full scan, a quarter black", false, letter, 1, 0.25f, Candidate::yes, true},
        {"full scan, a third black", false, letter, 1, 1.0f / 3, Candidate::no, true},
        {"two images of 40 %, a quarter black", false, letter, 0.8f, 0.25f, Candidate::yes, true},
        {"two images of 40 %, a third black", false, letter, 0.8f, 1.0f / 3, Candidate::no, true},
    };
    for (const Case &c : cases) {
        bool rendered = false;
        // The callback notes that it ran. The first four rows have to be settled without it, which
        // spares rendering the page.
        const Candidate verdict = OCRImaging::candidateVerdict(c.hasText, c.bounds, c.coverage, [&] {
            rendered = true;
            return c.black;
        });
        EXPECT_EQ(verdict, c.verdict) << c.name;
        EXPECT_EQ(rendered, c.renders) << c.name;
    }
}

TEST(ScanReduction, PaperSizesForOversizedScans)
{
    struct Case
    {
        QSizeF bounds;
        std::optional<QSizeF> target;
    };
    const QSizeF a4(595.2755737304688, 841.8898315429688);
    // A scan is reduced only if it is wider than one and a half times the paper: 918 for 612, and
    // 892.91 for A4. The proportions choose the paper, so 1224 by 2016 becomes 612 by 1008.
    // Landscape scans are matched on their side and get the size turned round. A height of zero
    // gives no target.
    const Case cases[] = {
        {{2550, 3300}, QSizeF(612, 792)},
        {{918, 1192}, std::nullopt},  // exactly 918 wide never passes the 918 rows
        {{918.5, 1192}, QSizeF(612, 792)},
        {{1000, 1414}, a4},
        {{892, 1274}, std::nullopt},  // r 70 but not wider than 892.91
        {{1224, 2016}, QSizeF(612, 1008)},
        {{3300, 2550}, QSizeF(792, 612)},
        {{1263, 893}, QSizeF(a4.height(), a4.width())},
        {{2016, 1224}, QSizeF(1008, 612)},
        {{612, 792}, std::nullopt},
        {{1000, 0}, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ScanReduction::targetSizeForScan(c.bounds), c.target) << c.bounds.width() << " x " << c.bounds.height();
}

