/*
 * Checks that undoing a predictor in place restores the original bytes. For PNG, a small encoder
 * filters a known pattern and the decoded result must equal it; for TIFF, the differences are
 * written out by hand. The parameters are given as predictor, columns, colours and bits per
 * component, from which the decoder has to work out row length and pixel size.
 */
#include "codecs/Predictor.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {
// Picks the neighbour closest to a + b - c, with ties going to a, then b, then c. For 10, 20, 12
// the estimate is 18 and the distances are 8, 2 and 6, so 20 is chosen. Another tie order would no
// longer match the decoder.
unsigned char paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return (unsigned char)(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Applies PNG row filters the way an encoder does, one type per row from `types`.
QByteArray pngEncode(const QByteArray &image, qsizetype rowLength, qsizetype bpp, const QList<int> &types)
{
    QByteArray out;
    // Stands in for the row above the first one, which PNG filters take as zeros.
    const QByteArray zero(rowLength, '\0');
    for (qsizetype row = 0; row * rowLength < image.size(); ++row) {
        const auto *cur = reinterpret_cast<const unsigned char *>(image.constData() + row * rowLength);
        const auto *up = reinterpret_cast<const unsigned char *>(row ? image.constData() + (row - 1) * rowLength : zero.constData());
        const int type = types[row % types.size()];
        out.append(char(type));
        for (qsizetype i = 0; i < rowLength; ++i) {
            const int a = i >= bpp ? cur[i - bpp] : 0, b = up[i], c = i >= bpp ? up[i - bpp] : 0;
            // The sum is an int, so the average does not overflow a byte: 200 and 100 give 150.
            const int predicted = type == 1 ? a : type == 2 ? b : type == 3 ? (a + b) / 2 : type == 4 ? paeth(a, b, c) : 0;
            // The difference wraps modulo 256, and the decoder's addition wraps back.
            out.append(char(cur[i] - predicted));
        }
    }
    return out;
}

QByteArray pattern(qsizetype size)
{
    QByteArray data(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        data[i] = char((i * i * 31 + i / 7 * 3) % 251);
    return data;
}
}

TEST(Predictor, PNGRowsOfEveryFilterTypeAndMixes)
{
    struct Case
    {
        qbpdf::DecodeParameters parameters;
        qsizetype rowLength;
        qsizetype bpp;
        QList<int> types;
    };
    // Rows follow their own type byte, not the predictor number: the first case says 12 but uses
    // type 0. Row lengths round up to whole bytes, so 20 one-bit samples take 3 bytes, and the
    // pixel size is at least 1.
    const Case cases[] = {
        {{12, 5, 1, 8}, 5, 1, {0}},
        {{10, 5, 1, 8}, 5, 1, {1}},
        {{11, 4, 3, 8}, 12, 3, {2}},
        {{13, 4, 3, 8}, 12, 3, {3}},
        {{14, 7, 4, 8}, 28, 4, {4}},
        {{15, 6, 3, 16}, 36, 6, {0, 1, 2, 3, 4, 4, 2}},
        {{12, 20, 1, 1}, 3, 1, {1, 3, 4, 2}},
        {{12, 3, 1, 4}, 2, 1, {4, 3, 1}},
    };
    for (const Case &c : cases) {
        const QByteArray image = pattern(c.rowLength * 9);
        QByteArray data = pngEncode(image, c.rowLength, c.bpp, c.types);
        LogCapture capture;
        qbpdf::Predictor::undo(data, c.parameters);
        EXPECT_EQ(data, image) << c.parameters.predictor << " " << c.rowLength;
        EXPECT_TRUE(capture.lines().isEmpty());
    }
}

TEST(Predictor, PNGShortLastRowAndUnknownRowTypes)
{
    const QByteArray image = pattern(15);
    QByteArray data = pngEncode(image, 5, 1, {2, 4, 1});
    data.chop(3); // the last row keeps its type byte and two of its five bytes
    LogCapture capture;
    qbpdf::Predictor::undo(data, {12, 5, 1, 8});
    ASSERT_EQ(data.size(), 15);
    // Two whole rows give ten bytes, and the cut row gives the other two.
    EXPECT_EQ(data.first(12), image.first(12));
    // Sub filter over the zero tail: each missing byte repeats the byte on its left.
    EXPECT_EQ(data.sliced(12), QByteArray(3, data[11]));

    // The literal is split so that the hex escape does not swallow "abc", which are hex digits
    // too. The length is needed because of the NUL type byte.
    QByteArray unknown = QByteArray("\x07" "abc" "\x00" "def", 8);
    qbpdf::Predictor::undo(unknown, {12, 3, 1, 8});
    EXPECT_EQ(unknown, "abcdef");
    EXPECT_EQ(capture.lines(), QStringList{"Unsupported PNG filter type: 7"});
}

TEST(Predictor, TIFFHorizontalDifferencing)
{
    // 8 bits, three colours: each component adds the same component of the pixel on its left.
    QByteArray rgb = QByteArray::fromHex("0a1420 010203 ffffff" "050505 fbfbfb 000000");
    // Sums wrap within a byte and start afresh on each row: 0a + 01 = 0b, 0b + ff = 0a, and in the
    // second row 05 + fb = 00.
    qbpdf::Predictor::undo(rgb, {2, 3, 3, 8});
    EXPECT_EQ(rgb.toHex(), "0a14200b16230a1522" "050505000000000000");

    QByteArray wide = QByteArray::fromHex("0100 0001 ffff");
    // Samples are big-endian and carry across their two bytes: 0100 + 0001 = 0101, then + ffff =
    // 0100.
    qbpdf::Predictor::undo(wide, {2, 3, 1, 16});
    EXPECT_EQ(wide.toHex(), "010001010100");

    // 1 bit, 8 columns: 1 0 0 1 0 0 0 0 undoes to 1 1 1 0 0 0 0 0.
    QByteArray bits = QByteArray::fromHex("90");
    qbpdf::Predictor::undo(bits, {2, 8, 1, 1});
    EXPECT_EQ(bits.toHex(), "e0");
}

TEST(Predictor, UnsupportedPredictorLeavesTheData)
{
    LogCapture capture;
    QByteArray data("\x01\x02\x03");
    qbpdf::Predictor::undo(data, {5, 1, 1, 8});
    // Predictor 1 means no prediction, so unlike 5 it leaves the data alone without a log line.
    qbpdf::Predictor::undo(data, {1, 1, 1, 8});
    EXPECT_EQ(data, "\x01\x02\x03");
    EXPECT_EQ(capture.lines(), QStringList{"Unsupported predictor function: 5"});
}
