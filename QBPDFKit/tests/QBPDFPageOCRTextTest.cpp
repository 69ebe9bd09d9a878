/*
 * Checks which pages count as holding recognised text, how image objects are collected and turned
 * into bitmaps, and the shape of random font names. Each PDF is assembled in memory, usually by
 * replacing the page object to give it the resources a case needs, and then parsed. Bitmaps are
 * made straight from the image stream, without drawing the page. Simple gray and RGB samples are
 * compared with fixed pixel values, while palettes, other bit depths and CMYK are compared with
 * what pdftoppm renders from the same objects.
 */
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include "support/PdfBuilder.h"
#include "support/RenderedPage.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// One page drawing `content`, with an ExtGState /G0 of fill alpha 0; more objects from 20 on.
PdfBuilder pageDrawing(const QByteArray &content)
{
    PdfBuilder pdf = PdfBuilder::withPages({{612, 792, content}});
    // Setting object 4 replaces the whole page dictionary, so the media box, contents and font
    // entries have to be repeated beside the added graphics state.
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R "
               "/Resources << /Font << /F1 3 0 R >> /ExtGState << /G0 << /ca 0 >> >> >> >>");
    return pdf;
}

// ASSERT macros cannot be used in a function that returns a value, so a failed parse is recorded
// with EXPECT and the null document is handed back.
std::shared_ptr<QBPDFDocument> open(const PdfBuilder &pdf)
{
    const auto document = QBPDFDocument::initWithData(pdf.build());
    EXPECT_TRUE(document);
    return document;
}

}

TEST(QBPDFPageOCRText, InvisibleOrTransparentTextIsRecognisedText)
{
    struct Case { const char *content; bool ocr; };
    // Rendering mode 3 neither fills nor strokes, and G0 makes the fill fully transparent. In the
    // last case the hidden string is empty, so the visible text alone decides. It sets "0 Tr"
    // explicitly because the mode outlasts ET and would otherwise still be 3.
    for (const Case &test : {Case{"BT /F1 12 Tf 3 Tr 72 700 Td (hidden) Tj ET", true},
                             Case{"/G0 gs BT /F1 12 Tf 72 700 Td (clear) Tj ET", true},
                             Case{"BT /F1 12 Tf 72 700 Td (shown) Tj ET", false},
                             Case{"BT /F1 12 Tf 3 Tr 72 700 Td () Tj ET BT /F1 12 Tf 0 Tr 72 600 Td (shown) Tj ET", false}}) {
        const auto document = open(pageDrawing(test.content));
        EXPECT_EQ(document->pageAtIndex(0)->containsOCRText(), test.ocr) << test.content;
    }
}

TEST(QBPDFPageOCRText, ImagesAreCollectedAndBitmapsMadeFromEightBitSamples)
{
    PdfBuilder pdf = pageDrawing("q 10 0 0 1 0 0 cm /Im0 Do Q");
    // Replaces the page again, since the one from pageDrawing() has no /XObject entry for Im0.
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R "
               "/Resources << /XObject << /Im0 20 0 R >> >> >>");
    pdf.setStream(20, "/Type /XObject /Subtype /Image /Width 10 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray",
                  QByteArray(10, '\x80'));
    // The length is given explicitly because the samples contain zero bytes, at which a plain C
    // string would end. The six bytes are one red and one blue pixel.
    pdf.setStream(21, "/Type /XObject /Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB",
                  QByteArray("\xff\x00\x00\x00\x00\xff", 6));
    pdf.setStream(22, "/Type /XObject /Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8", QByteArray());
    // 100 × 100 pixels at eight bits need at least 10,000 bytes, and only 6 are present.
    pdf.setStream(23, "/Type /XObject /Subtype /Image /Width 100 /Height 100 /BitsPerComponent 8", QByteArray(6, 'x'));
    const auto document = open(pdf);
    // Objects 21 to 23 are images too, but the page's resources do not name them, so only Im0 is
    // counted.
    EXPECT_EQ(document->pageAtIndex(0)->images().size(), 1);

    // The cast yields null if the numbered object is not a stream.
    const auto stream = [&](quint32 number) {
        return std::dynamic_pointer_cast<QBPDFObjectStream>(document->objectWithNumber(number, 0, true));
    };
    const auto gray = QBPDFPage::bitmapFromImage(stream(20));
    ASSERT_TRUE(gray);
    EXPECT_EQ(gray->format(), QImage::Format_Grayscale8);
    EXPECT_EQ(gray->size(), QSize(10, 1));
    // The last pixel of the row is read, so a bitmap filled only part of the way would not pass.
    EXPECT_EQ(qGray(gray->pixel(9, 0)), 0x80);
    const auto rgb = QBPDFPage::bitmapFromImage(stream(21));
    ASSERT_TRUE(rgb);
    EXPECT_EQ(rgb->pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(rgb->pixel(1, 0), qRgb(0, 0, 255));
    // No data, and too little data for the size, give no bitmap.
    EXPECT_FALSE(QBPDFPage::bitmapFromImage(stream(22)));
    EXPECT_FALSE(QBPDFPage::bitmapFromImage(stream(23)));
}

// Each case is an image one row of four pixels, drawn ten points a pixel on a page of its size,
// so pdftoppm shows every pixel as a 10 × 10 block. Poppler's CMYK conversion is not the naive
// one, so CMYK cases allow more difference.
TEST(QBPDFPageOCRText, BitmapsOfPalettesDepthsAndCMYKMatchPoppler)
{
    struct Case { const char *colorSpace; int bits; QByteArray samples; int tolerance; };
    // Samples are packed from the high bit down. At two bits, 1B is 00 01 10 11, the values 0, 1,
    // 2, 3, and E4 is the same run backwards. At one bit, A0 starts 1, 0, 1, 0 and 50 starts 0, 1,
    // 0, 1, with the low four bits as padding. fromHex() skips the spaces that separate the CMYK
    // pixels.
    const QList<Case> cases{
        {"[/Indexed /DeviceRGB 3 <FF0000 00FF00 0000FF 806040>]", 8, QByteArray::fromHex("00010203"), 2},
        {"[/Indexed /DeviceRGB 3 <FF0000 00FF00 0000FF 806040>]", 4, QByteArray::fromHex("0123"), 2},
        {"[/Indexed /DeviceRGB 3 <FF0000 00FF00 0000FF 806040>]", 2, QByteArray::fromHex("1B"), 2},
        {"[/Indexed /DeviceRGB 1 <FF0000 00FF00>]", 1, QByteArray::fromHex("A0"), 2},
        {"[/Indexed /DeviceGray 3 <00 40 C0 FF>]", 2, QByteArray::fromHex("E4"), 2},
        {"/DeviceGray", 2, QByteArray::fromHex("1B"), 2},
        {"/DeviceRGB", 16, QByteArray::fromHex("FF00000000000000FF000000000000FFFF00FFFF0000008000"), 2},
        {"/DeviceCMYK", 8, QByteArray::fromHex("00000000 000000FF 00000080 00800040"), 40},
        {"[/Indexed /DeviceCMYK 1 <00000000 00FFFF00>]", 1, QByteArray::fromHex("50"), 40},
    };
    for (const Case &test : cases) {
        // The matrix stretches the unit square of the image over the whole 40 × 10 page.
        PdfBuilder pdf = PdfBuilder::withPages({{40, 10, "q 40 0 0 10 0 0 cm /Im0 Do Q"}});
        pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 40 10] /Contents 5 0 R "
                   "/Resources << /XObject << /Im0 20 0 R >> >> >>");
        pdf.setStream(20, "/Type /XObject /Subtype /Image /Width 4 /Height 1 /BitsPerComponent "
                              + QByteArray::number(test.bits) + " /ColorSpace " + test.colorSpace,
                      test.samples);
        const QByteArray bytes = pdf.build();
        const auto rendered = renderedFirstPage(bytes);
        // No result at all means the tool is missing, which skips the test, remaining cases
        // included. A result holding a null image is a failure and is caught by the assertion
        // below.
        if (!rendered)
            GTEST_SKIP() << "pdftoppm is not installed";
        ASSERT_FALSE(rendered->isNull()) << test.colorSpace;
        const auto document = open(pdf);
        const auto image = std::dynamic_pointer_cast<QBPDFObjectStream>(document->objectWithNumber(20, 0, true));
        const auto bitmap = QBPDFPage::bitmapFromImage(image);
        ASSERT_TRUE(bitmap) << test.colorSpace << " " << test.bits;
        ASSERT_EQ(bitmap->size(), QSize(4, 1));
        for (int x = 0; x < 4; ++x) {
            const QRgb ours = bitmap->pixel(x, 0);
            // Reads the middle of each block, at columns 5, 15, 25 and 35, away from edges where
            // neighbouring colours may blend.
            const QRgb theirs = rendered->pixel(5 + 10 * x, 5);
            // The worst single channel counts, not the sum: (255, 0, 0) against (250, 3, 0)
            // differs by 5, too much for a tolerance of 2 but well within 40.
            const int difference = std::max({std::abs(qRed(ours) - qRed(theirs)), std::abs(qGreen(ours) - qGreen(theirs)),
                                             std::abs(qBlue(ours) - qBlue(theirs))});
            EXPECT_LE(difference, test.tolerance) << test.colorSpace << " bits " << test.bits << " pixel " << x << ": "
                                                  << std::hex << ours << " vs " << theirs;
        }
    }
}

TEST(QBPDFPageOCRText, RandomFontNamesAreACapitalAndFourCapitalsOrDigits)
{
    // Anchored at both ends, so a name of any length other than five fails.
    const QRegularExpression shape(u"^[A-Z][A-Z0-9]{4}$"_qs);
    // One random name could fit by chance, so many are drawn to expose a digit in first place or a
    // stray character.
    for (int draw = 0; draw < 200; ++draw)
        EXPECT_TRUE(shape.match(QBPDFPage::randomFontName()).hasMatch());
}
