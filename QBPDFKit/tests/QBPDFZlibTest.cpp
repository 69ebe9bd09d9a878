/*
 * Checks that the zlib helpers restore what they compressed, and how they report input that is cut
 * short, damaged or too big for the destination. A call returns a zlib code and sets a length
 * passed by reference, so the tests compare the buffer only up to that length.
 */
#include "codecs/QBPDFZlib.h"

#include <QList>

#include <gtest/gtest.h>
#include <zlib.h>

namespace {
// 5000 letters in a cycle of 26, because 7 and 26 share no factor: a, h, o, v, c and so on.
QByteArray sample()
{
    QByteArray plain;
    for (int i = 0; i < 5000; ++i)
        plain.append(char('a' + i * 7 % 26));
    return plain;
}
}

// Small inputs are compressed with a smaller window: every size, repetitive or not (random
// bytes grow when compressed), inflates back, whether through deflateData or into a buffer of
// zlib's usual bound.
TEST(QBPDFZlib, DeflatedDataInflatesBack)
{
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    quint32 seed = 1;
    const auto noise = [&seed](qsizetype size) {
        QByteArray bytes(size, Qt::Uninitialized);
        for (char &byte : bytes)
            byte = char((seed = seed * 1103515245 + 12345) >> 16);
        return bytes;
    };
    const QList<QByteArray> inputs{sample(), QByteArray(), QByteArray("x"), noise(1),   noise(300),
                                   noise(511), noise(8192), noise(16384),     noise(16385), noise(200000)};
    for (const QByteArray &plain : inputs) {
        SCOPED_TRACE(plain.size());
        const QByteArray compressed = qbpdf::deflateData(plain);
        ASSERT_FALSE(compressed.isEmpty());
        // The extra byte keeps the buffer from being empty when the input is.
        QByteArray output(plain.size() + 1, '\0');
        qsizetype length = -1;
        ASSERT_EQ(QBPDFInflate(std::span<char>(output.data(), output.size()), length, compressed), Z_OK);
        EXPECT_EQ(output.first(length), plain);

        QByteArray bounded(qsizetype(compressBound(uLong(plain.size()))), '\0');
        qsizetype produced = -1;
        ASSERT_EQ(QBPDFDeflate(std::span<char>(bounded.data(), bounded.size()), produced, plain), Z_OK);
        ASSERT_EQ(QBPDFInflate(std::span<char>(output.data(), output.size()), length, bounded.first(produced)), Z_OK);
        EXPECT_EQ(output.first(length), plain);
    }
}

TEST(QBPDFZlib, TruncatedStreamGivesTheBytesDecodedSoFar)
{
    const QByteArray plain = sample();
    const QByteArray compressed = qbpdf::deflateData(plain);
    // Twice the size needed, so decoding stops for lack of input and not for lack of room.
    QByteArray output(plain.size() * 2, '\0');
    qsizetype length = -1;
    ASSERT_EQ(QBPDFInflate(std::span<char>(output.data(), output.size()), length, compressed.first(compressed.size() / 2)), 0);
    ASSERT_GT(length, 0);
    ASSERT_LT(length, plain.size());
    EXPECT_EQ(output.first(length), plain.first(length));
}

TEST(QBPDFZlib, TooSmallDestinationOrBadDataLeavesTheLengthAlone)
{
    const QByteArray compressed = qbpdf::deflateData(sample());
    QByteArray output(100, '\0');
    // Has to survive all three failures below, so the length cannot be mistaken for that of a
    // result.
    qsizetype length = -1;
    EXPECT_EQ(QBPDFInflate(std::span<char>(output.data(), output.size()), length, compressed), Z_BUF_ERROR);
    EXPECT_EQ(QBPDFInflate(std::span<char>(output.data(), output.size()), length, "not zlib at all"), Z_DATA_ERROR);
    EXPECT_EQ(QBPDFDeflate(std::span<char>(output.data(), 10), length, sample()), Z_BUF_ERROR);
    EXPECT_EQ(length, -1);
}
