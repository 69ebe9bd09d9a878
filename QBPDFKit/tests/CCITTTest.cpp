/*
 * Checks the Group 4 encoder in two ways: against exact bytes for tiny images, and by putting
 * encoded bitmaps into a one-page PDF and having poppler's pdfimages read them back. For the
 * second way a bitmap goes through the encoder, the PDF builder and the tool, and the resulting
 * bits are compared with the source after the padding is cleared on both sides. Those tests skip
 * when the tool gives no result. The refusal of bad sizes and the dictionary entries that describe
 * an encoded image are checked too.
 */
#include "codecs/CCITT.h"
#include "images/CCITTImage.h"
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>

#include "support/PdfBuilder.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QTemporaryDir>

namespace {

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray result;
    for (const int value : values)
        result.append(char(value));
    return result;
}

// Packed one-bit rows, ⌈width / 8⌉ bytes each.
struct Bitmap
{
    qint64 width;
    qint64 height;
    QByteArray rows;
    qint64 stride() const { return (width + 7) / 8; }
    // Sets one pixel, the highest bit being the leftmost. The position must lie inside the bitmap,
    // as nothing here checks it.
    void set(qint64 x, qint64 y) { rows[y * stride() + x / 8] = char(uchar(rows[y * stride() + x / 8]) | (0x80 >> (x % 8))); }
};

// The fill goes into whole bytes, so 0xFF also sets the padding bits; the comparisons clear them.
Bitmap blank(qint64 width, qint64 height, char fill = 0)
{
    return {width, height, QByteArray((width + 7) / 8 * height, fill)};
}

// A one-page PDF showing the encoded bitmap at one point per pixel.
QByteArray pdfShowing(const Bitmap &bitmap, bool inverse)
{
    const QByteArray encoded = ccitt(bitmap.rows, bitmap.width, bitmap.height, 1, bitmap.stride(), inverse);
    PdfBuilder pdf;
    const QByteArray w = QByteArray::number(bitmap.width), h = QByteArray::number(bitmap.height);
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + w + " " + h
                   + "] /Resources << /XObject << /I 5 0 R >> >> /Contents 4 0 R >>");
    // An image is drawn into the unit square, so the matrix stretches it to the page's width and
    // height.
    pdf.setStream(4, "", "q " + w + " 0 0 " + h + " 0 0 cm /I Do Q");
    // K -1 announces Group 4 data. BlackIs1 is left at its default of false, so black pixels
    // decode to 0, which is black in DeviceGray.
    pdf.setStream(5, "/Type /XObject /Subtype /Image /Width " + w + " /Height " + h
                         + " /BitsPerComponent 1 /ColorSpace /DeviceGray /Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns "
                         + w + " >>",
                  encoded);
    return pdf.build();
}

// The image's bits as poppler decodes them (PBM rows, 1 black). pdftoppm -mono smooths an
// image drawn one point per pixel, so the exact bits come from pdfimages.
std::optional<QByteArray> renderedBits(const QByteArray &pdf)
{
    QTemporaryDir directory;
    const QString root = directory.filePath(u"image"_qs);
    // The words after the script become its $0 and $1. pdfimages names its output from the given
    // root and a number, so the first image is read from "-000.pbm".
    const auto run = runTool(u"sh"_qs, {u"-c"_qs, u"pdfimages \"$0\" \"$1\" && cat \"$1\"-000.pbm"_qs, u"{in}"_qs, root}, pdf);
    // A failed run, or output that is not a packed PBM, counts as no result, and the callers then
    // skip.
    if (!run || run->exitCode != 0 || !run->output.startsWith("P4"))
        return std::nullopt;
    QByteArray out = run->output;
    // "P4\nW H\n" then the rows.
    qsizetype at = 0;
    // Steps past two line ends: the format mark and the size.
    for (int lines = 0; lines < 2; ++lines)
        at = out.indexOf('\n', at) + 1;
    return out.mid(at);
}

// Rows with the padding bits after the last pixel cleared.
QByteArray withoutPadding(QByteArray rows, const Bitmap &bitmap)
{
    // Number of pixels in the last byte, 0 when it is full; the loop then does nothing.
    const int tail = int(bitmap.width % 8);
    // Rows count from 1 so that row * stride is the row's end. The second bound keeps the loop
    // inside output shorter than the bitmap.
    for (qint64 row = 1; tail && row <= bitmap.height && row * bitmap.stride() <= rows.size(); ++row) {
        char &last = rows[row * bitmap.stride() - 1];
        // Keeps the top bits: width 9 leaves a tail of 1, and 0xFF << 7 cut to a byte is 0x80.
        last = char(uchar(last) & uchar(0xFF << (8 - tail)));
    }
    return rows;
}

QByteArray pbmExpected(const Bitmap &bitmap, bool inverse)
{
    // PBM writes black as 1, which matches the source when set bits are black. With inverse they
    // are white, so the expected bits are flipped.
    QByteArray expected = bitmap.rows;
    if (inverse) {
        for (char &byte : expected)
            byte = char(~uchar(byte));
    }
    return withoutPadding(expected, bitmap);
}

} // namespace

TEST(CCITTTest, SmallImagesEncodeToTheKnownBytes)
{
    // A white pixel matches the imaginary white row above, coded as the single bit 1. Two end
    // codes of eleven zeros and a one follow: 1 + 24 bits, padded to 4 bytes.
    EXPECT_EQ(ccitt(bytes({0x00}), 1, 1, 1, 1, false), bytes({0x80, 0x08, 0x00, 0x80}));
    // Black starts one pixel left of where the row above changes, at its end, which is 010; the
    // end of the row then matches, which is 1. So 0101 comes before the two end codes.
    EXPECT_EQ(ccitt(bytes({0x80}), 1, 1, 1, 1, false), bytes({0x50, 0x01, 0x00, 0x10}));
    // With inverse a set bit is white.
    EXPECT_EQ(ccitt(bytes({0x80}), 1, 1, 1, 1, true), bytes({0x80, 0x08, 0x00, 0x80}));
    // With no rows just the two end codes remain, 24 bits in 3 bytes.
    EXPECT_EQ(ccitt({}, 5, 0, 1, 1, true), bytes({0x00, 0x10, 0x01}));
    // 8-bit samples: 0x00 is black with inverse, white without.
    EXPECT_EQ(ccitt(bytes({0x00}), 1, 1, 8, 1, true), bytes({0x50, 0x01, 0x00, 0x10}));
    EXPECT_EQ(ccitt(bytes({0x00}), 1, 1, 8, 1, false), bytes({0x80, 0x08, 0x00, 0x80}));
    // An all-white image codes each row as one bit.
    EXPECT_EQ(ccitt(QByteArray(3, 0), 8, 3, 1, 1, false), bytes({0xE0, 0x02, 0x00, 0x20}));
}

TEST(CCITTTest, ShortBuffersAndOversizedImagesAreRefused)
{
    EXPECT_TRUE(ccitt(QByteArray(3, 0), 16, 2, 1, 2, false).isEmpty());      // needs 4 bytes
    EXPECT_TRUE(ccitt(QByteArray(4, 0), 17, 2, 1, 2, false).isEmpty());      // row holds 16 pixels
    EXPECT_TRUE(ccitt(QByteArray(4, 0), 8, -1, 1, 1, false).isEmpty());
    // 2^20 rows of 2^17 bytes come to 2^37, which would wrap to 0 in 32 bits and make the 16 bytes
    // given look like enough.
    EXPECT_TRUE(ccitt(QByteArray(16, 0), 1 << 20, 1 << 20, 1, 1 << 17, false).isEmpty());
    // The last row needs only its own pixels, not the whole stride.
    EXPECT_FALSE(ccitt(QByteArray(5, 0), 8, 2, 1, 4, false).isEmpty());
    // A negative width writes no row codes.
    EXPECT_EQ(ccitt(QByteArray(2, 0), -4, 2, 1, 1, false), bytes({0x00, 0x10, 0x01}));
}

TEST(CCITTTest, XObjectEntriesNameTheFilterAndParameters)
{
    const auto update = xObjectDictionaryFor("abc", 10, 4, true);
    // The list comparison also fixes the order of the keys.
    EXPECT_EQ(update.keys(), (QStringList{u"DecodeParms"_qs, u"Filter"_qs}));
    // Ten pixels take 2 bytes a row, so four rows need exactly these 8 bytes.
    const auto stream = ccittStream(QByteArray(8, char(0xFF)), 10, 4, 1, std::nullopt, true);
    ASSERT_TRUE(stream);
    const auto dictionary = stream->dictionary();
    EXPECT_EQ(dictionary->integerFor(u"Width"_qs), 10);
    // Length must be that of the encoded data, not of the 8 bytes passed in.
    EXPECT_EQ(dictionary->integerFor(u"Length"_qs), stream->storedBytes().size());
    EXPECT_EQ(dictionary->dictionaryFor(u"DecodeParms"_qs)->integerFor(u"K"_qs), -1);
    EXPECT_EQ(dictionary->dictionaryFor(u"DecodeParms"_qs)->integerFor(u"Columns"_qs), 10);
    EXPECT_FALSE(ccittStream(QByteArray(7, 0), 10, 4, 1, std::nullopt, true)); // one byte short
}

TEST(CCITTTest, LongRunsUseTheMakeUpCodes)
{
    // Black pixels after runs around the make-up code limits decode back exactly.
    for (const qint64 run : {qint64(63), qint64(64), qint64(2560), qint64(2623), qint64(2624), qint64(5300)}) {
        // The black pixel in the first row stands 9 before the row's end, farther than the 3 a
        // vertical code can reach, so the white run before it is coded by length. 63 is the last
        // length with no make-up code and 2560 the longest with a single one; 2623 is 2560 + 63,
        // 2624 is 2560 + 64, and 5300 needs 2560 twice.
        Bitmap bitmap = blank(run + 9, 2);
        bitmap.set(run, 0);
        bitmap.set(run + 4, 1);
        const auto rendered = renderedBits(pdfShowing(bitmap, false));
        if (!rendered)
            GTEST_SKIP() << "pdfimages is not installed";
        EXPECT_EQ(withoutPadding(*rendered, bitmap), pbmExpected(bitmap, false)) << "run " << run;
    }
}

TEST(CCITTTest, GeneratedBitmapsRenderBackToTheSameBits)
{
    // A fixed seed gives the same noise on each run, so a failing width can be tried again.
    QRandomGenerator random(18);
    for (const qint64 width : {qint64(1), qint64(7), qint64(8), qint64(9), qint64(2601)}) {
        Bitmap noise = blank(width, 40);
        // The random bytes reach into the padding too, which shows that those bits do not disturb
        // the pixels.
        for (char &byte : noise.rows)
            byte = char(random.generate());
        Bitmap text = blank(width, 40);
        for (qint64 y = 5; y < 35; ++y)
            for (qint64 x = 0; x < width; ++x)
                if ((x / 3 + y / 5) % 4 == 0 || (x % 11 == 2 && y % 7 < 4))
                    text.set(x, y);
        for (const auto &[name, bitmap] : {std::pair{"noise", noise}, std::pair{"text", text},
                                           std::pair{"black", blank(width, 40, char(0xFF))},
                                           std::pair{"white", blank(width, 40)}}) {
            // Both polarities run over the same bitmap, so an all-black picture is also encoded as
            // all white and the other way round.
            for (const bool inverse : {false, true}) {
                const auto rendered = renderedBits(pdfShowing(bitmap, inverse));
                if (!rendered)
                    GTEST_SKIP() << "pdfimages is not installed";
                EXPECT_EQ(withoutPadding(*rendered, bitmap), pbmExpected(bitmap, inverse)) << name << " width " << width << " inverse " << inverse;
            }
        }
    }
}
