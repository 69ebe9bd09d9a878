/*
 * Checks the fax decoder against two encoders: a Group 3 writer from the test support and the
 * library's own Group 4 encoder. Generated one-bit pictures are encoded, decoded and compared byte
 * for byte, once with set bits as black and once as white. Bits after a row's last pixel need
 * care, because decoded white fills them and so sets them when white is the set bit. Cut, empty
 * and random data then show that the result is either complete rows or nothing.
 */
#include "codecs/CCITTDecoder.h"

#include "codecs/CCITT.h"
#include "support/Group3Writer.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using qbpdf::CCITTDecoder;

namespace {

enum class Picture { noise, text, black, white };

// One-bit rows padded to bytes, the padding bits clear as a decoder gives them back.
QByteArray bitmap(Picture picture, int width, int height)
{
    // Rounds up to whole bytes: 37 pixels take 44 / 8 = 5.
    const int stride = (width + 7) / 8;
    QByteArray rows(stride * height, '\0');
    // Seeded from the size, so a picture of given dimensions is the same on each run and a failure
    // can be repeated.
    QRandomGenerator random(width * 31 + height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            bool set = false;
            switch (picture) {
            case Picture::noise: set = random.bounded(2) == 1; break;
            case Picture::text: set = (x / 3 + y / 5) % 7 == 0 || (y % 11 < 2 && x % 13 < 9); break;
            case Picture::black: set = true; break;
            case Picture::white: set = false; break;
            }
            // The leftmost pixel is the highest bit: x = 10 sets 0x80 >> 2 = 0x20 in the row's
            // second byte.
            if (set)
                rows[y * stride + x / 8] = char(quint8(rows[y * stride + x / 8]) | (0x80 >> (x % 8)));
        }
    }
    return rows;
}

// The padding bits of each row set or cleared, as the decoder paints white.
QByteArray withPadding(QByteArray rows, int width, int height, bool set)
{
    const int stride = (width + 7) / 8;
    // Mask of the unused low bits in a row's last byte. Width 37 uses 5 bits there, giving 0xFF >>
    // 5 = 0x07. A multiple of 8 shifts by 8 and gives 0, which ends the loop below at once, as no
    // row has padding then.
    const quint8 padding = quint8(0xFF >> (width % 8 == 0 ? 8 : width % 8));
    for (int y = 0; y < height && padding; ++y) {
        char &last = rows[y * stride + stride - 1];
        last = char(set ? quint8(last) | padding : quint8(last) & ~padding);
    }
    return rows;
}

} // namespace

TEST(CCITTDecoder, ReadsGroup3OneAndTwoDimensionalData)
{
    // The k values cover purely one-dimensional rows (0) and mixed coding (above 0), with
    // end-of-line codes and byte alignment on and off.
    const struct
    {
        qint64 k;
        bool endOfLine;
        bool byteAlign;
    } cases[] = {{0, false, false}, {0, true, false}, {0, false, true}, {0, true, true},
                 {2, false, false}, {2, true, false}, {4, true, true},  {1, false, true}};
    for (const int width : {37, 300}) {
        const int height = 24;
        const int stride = (width + 7) / 8;
        // Odd rows are made copies of the row above, so two-dimensional coding meets unchanged
        // rows as well as changed ones.
        QByteArray rows = bitmap(Picture::text, width, height);
        for (int y = 1; y < height; y += 2)
            rows.replace(y * stride, stride, rows.mid((y - 1) * stride, stride));
        for (const auto &c : cases) {
            const QByteArray data = Group3Writer(c.k, c.endOfLine, c.byteAlign).write(rows, width, height);
            // The last value true gives set bits for black, so the rows come back as they were
            // written.
            const CCITTDecoder::Parameters parameters{c.k, c.byteAlign, true};
            EXPECT_EQ(CCITTDecoder::decode(data, width, height, parameters), rows)
                << "K " << c.k << " end of line " << c.endOfLine << " aligned " << c.byteAlign << " width " << width;
        }
        // White as the set bit, and a row cut off, read as with Group 4.
        const QByteArray data = Group3Writer(0, false, false).write(rows, width, height);
        // Inverting flips the padding as well; withPadding() then states outright that those bits
        // are set.
        QByteArray inverted = rows;
        for (char &byte : inverted)
            byte = char(~byte);
        EXPECT_EQ(CCITTDecoder::decode(data, width, height, CCITTDecoder::Parameters{0, false, false}),
                  withPadding(inverted, width, height, true));
        // Half the data cannot fill 24 rows, and the rows that were read are not handed out.
        EXPECT_TRUE(CCITTDecoder::decode(data.left(data.size() / 2), width, height, CCITTDecoder::Parameters{0, false, true}).isEmpty());
    }
}

TEST(CCITTDecoder, GivesBackWhatTheEncoderWrote)
{
    for (const Picture picture : {Picture::noise, Picture::text, Picture::black, Picture::white}) {
        // The small widths lie around one byte. 2600 is past 2560, the longest run one make-up
        // code can name, so a fully black first row needs more than one code.
        for (const int width : {1, 7, 8, 9, 2600}) {
            const int height = width > 100 ? 40 : 23;
            const QByteArray rows = bitmap(picture, width, height);
            const int stride = (width + 7) / 8;
            // Set bits white: the decoder's white fills the padding.
            const QByteArray whiteSet = ccitt(rows, width, height, 1, stride, true);
            ASSERT_FALSE(whiteSet.isEmpty());
            EXPECT_EQ(CCITTDecoder::decode(whiteSet, width, height, false), withPadding(rows, width, height, true))
                << int(picture) << " " << width;
            // With set bits black, white padding is 0, so the rows match without withPadding().
            const QByteArray blackSet = ccitt(rows, width, height, 1, stride, false);
            EXPECT_EQ(CCITTDecoder::decode(blackSet, width, height, true), rows) << int(picture) << " " << width;
        }
    }
}

TEST(CCITTDecoder, DamagedOrShortDataGivesNothing)
{
    const QByteArray rows = bitmap(Picture::text, 64, 30);
    const QByteArray encoded = ccitt(rows, 64, 30, 1, 8, false);
    EXPECT_TRUE(CCITTDecoder::decode(encoded.left(encoded.size() / 3), 64, 30, true).isEmpty());
    // Asks for 61 rows where 30 were encoded; the end of the data must not be taken for blank
    // rows.
    EXPECT_TRUE(CCITTDecoder::decode(encoded, 64, 31 + 30, true).isEmpty());
    EXPECT_TRUE(CCITTDecoder::decode(QByteArray(50, '\0'), 64, 30, true).isEmpty());
    EXPECT_TRUE(CCITTDecoder::decode(encoded, 0, 30, true).isEmpty());
    EXPECT_TRUE(CCITTDecoder::decode(encoded, 64, -1, true).isEmpty());
}

TEST(CCITTDecoder, RandomDataEndsWithRowsOrNothing)
{
    QRandomGenerator random(7);
    // The fixed seed repeats the same 300 inputs. Odd rounds decode with set bits black, even ones
    // with set bits white.
    for (int round = 0; round < 300; ++round) {
        QByteArray data(int(random.bounded(1, 400)), Qt::Uninitialized);
        for (char &byte : data)
            byte = char(random.bounded(256));
        const int width = int(random.bounded(1, 300));
        const int height = int(random.bounded(1, 50));
        const QByteArray rows = CCITTDecoder::decode(data, width, height, round % 2);
        // Whatever the bits happen to mean, a result that is not empty must have the full size, so
        // a caller can index any row.
        EXPECT_TRUE(rows.isEmpty() || rows.size() == (width + 7) / 8 * height);
    }
}
