/*
 * Feeds flateDecode streams made by deflateData, whole, truncated, oversized or corrupted, and
 * compares the result with the plain bytes. Apart from the expected-size test, each test also
 * checks the lines a LogCapture collected, so logging too much fails as surely as wrong bytes.
 */
#include "codecs/FlateDecode.h"
#include "codecs/QBPDFZlib.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

TEST(flateDecode, InflatesWholeAndTruncatedStreams)
{
    QByteArray plain;
    // Both % and / bind tighter than ^: i = 260 gives 9 ^ 20 = 29. The slowly growing second term
    // keeps the 251-byte cycle from simply repeating.
    for (int i = 0; i < 100000; ++i)
        plain.append(char(i % 251 ^ i / 13));
    const QByteArray compressed = qbpdf::deflateData(plain);
    LogCapture capture;
    EXPECT_EQ(qbpdf::flateDecode(compressed), plain);
    EXPECT_EQ(qbpdf::flateDecode(compressed + "trailing junk"), plain);
    const auto truncated = qbpdf::flateDecode(compressed.first(compressed.size() / 2));
    ASSERT_TRUE(truncated);
    EXPECT_TRUE(plain.startsWith(*truncated));
    // An empty result would also pass the prefix check, so half the stream must yield over a
    // quarter of the data.
    EXPECT_GT(truncated->size(), plain.size() / 4);
    EXPECT_EQ(qbpdf::flateDecode(""), QByteArray());
    EXPECT_TRUE(capture.lines().isEmpty());
}

TEST(flateDecode, TheBoundIsInBytesNotARatio)
{
    // About a thousand times its compressed size, as image masks are.
    const QByteArray plain(1 << 20, 'x');
    const QByteArray compressed = qbpdf::deflateData(plain);
    // Guards the premise: 1048576 plain bytes must have shrunk to 1398 or fewer.
    ASSERT_GT(plain.size(), 750 * compressed.size());
    LogCapture capture;
    EXPECT_EQ(qbpdf::flateDecode(compressed), plain);
    EXPECT_TRUE(capture.lines().isEmpty());

    // A bomb stops at the bound; image samples past their need are cut off instead.
    EXPECT_EQ(qbpdf::flateDecode(compressed, {1000, false}), std::nullopt);
    EXPECT_EQ(capture.lines(), (QStringList{"Bailing on inflation past 1000 bytes", "FlateDecode: decoding error."}));
    // Drops the two lines of the refused call, so that the last check covers only the calls below.
    capture.clear();
    EXPECT_EQ(qbpdf::flateDecode(compressed, {1000, true}), QByteArray(1000, 'x'));
    EXPECT_EQ(qbpdf::flateDecode(compressed, {plain.size(), false}), plain);
    EXPECT_TRUE(capture.lines().isEmpty());
}

// The size a caller expects is only where inflating starts: too little, exact, or far beyond
// what deflate can shrink, the whole data comes out, within the bound.
TEST(flateDecode, AnExpectedSizeIsOnlyAFirstGuess)
{
    QByteArray plain;
    for (int i = 0; i < 300000; ++i)
        plain.append(char(i % 7 ? 'a' : i % 251));
    const QByteArray compressed = qbpdf::deflateData(plain);
    LogCapture capture;
    for (const qsizetype expected : {qsizetype(1), plain.size() - 1, plain.size(), plain.size() * 1000})
        EXPECT_EQ(qbpdf::flateDecode(compressed, {qbpdf::InflationLimit::kMaxBytes, false, expected}), plain) << expected;
    // Expecting 300000 bytes does not lift the bound of 1000.
    EXPECT_EQ(qbpdf::flateDecode(compressed, {1000, false, plain.size()}), std::nullopt);
    EXPECT_EQ(qbpdf::flateDecode(compressed, {1000, true, plain.size()}), plain.first(1000));
}

TEST(flateDecode, DamagedDataLogsAndGivesNothing)
{
    LogCapture capture;
    EXPECT_EQ(qbpdf::flateDecode("no zlib header"), std::nullopt);
    EXPECT_EQ(capture.lines(), QStringList{"FlateDecode: decoding error."});
}

TEST(flateDecode, AWrongChecksumKeepsTheWholeData)
{
    const QByteArray plain = QByteArray("BT /F1 12 Tf (checksum) Tj ET\n").repeated(200);
    QByteArray compressed = qbpdf::deflateData(plain);
    // A zlib stream ends with its Adler-32 checksum, so this flip leaves the deflate data intact;
    // XOR with a nonzero value is certain to change the byte.
    compressed[compressed.size() - 1] = char(compressed.back() ^ 0x5a);
    LogCapture capture;
    EXPECT_EQ(qbpdf::flateDecode(compressed), plain);
    EXPECT_EQ(capture.lines(), QStringList{"FlateDecode: Adler-32 checksum mismatch; keeping the inflated data."});
}
