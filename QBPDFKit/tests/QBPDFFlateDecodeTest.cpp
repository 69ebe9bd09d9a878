/*
 * Checks what inflating Flate data gives back and what it logs. A value, even an empty or
 * shortened one, means the data was accepted; nullopt goes together with logged errors. LogCapture
 * gathers lines over several calls, so a test that compares a second failure has to clear it in
 * between.
 */
#include "codecs/QBPDFFlateDecode.h"
#include "codecs/QBPDFZlib.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {
// Going over the normal cap logs both lines in this order; damaged data logs the second one alone.
const QStringList kBail250{"Bailing on inflation at 250 times compressed length", "FlateDecode: decoding error."};
}

TEST(flateDecode, InflatesWholeAndTruncatedStreams)
{
    QByteArray plain;
    for (int i = 0; i < 100000; ++i)
        plain.append(char(i % 251 ^ i / 13));
    const QByteArray compressed = qbpdf::deflateData(plain);
    LogCapture capture;
    EXPECT_EQ(qbpdf::flateDecode(compressed, qbpdf::InflationLimit::Normal), plain);
    EXPECT_EQ(qbpdf::flateDecode(compressed + "trailing junk", qbpdf::InflationLimit::Normal), plain);
    // Half of the stream has no proper end, yet the bytes inflated so far come back as a prefix of
    // the original, here more than 25000 of 100000.
    const auto truncated = qbpdf::flateDecode(compressed.first(compressed.size() / 2), qbpdf::InflationLimit::Normal);
    ASSERT_TRUE(truncated);
    EXPECT_TRUE(plain.startsWith(*truncated));
    EXPECT_GT(truncated->size(), plain.size() / 4);
    EXPECT_EQ(qbpdf::flateDecode("", qbpdf::InflationLimit::Normal), QByteArray());
    EXPECT_TRUE(capture.lines().isEmpty());
}

TEST(flateDecode, BombStopsAtTheCapAndObjectStreamsGetMore)
{
    // About 1000 times its compressed size: over the normal cap, under the object-stream one.
    const QByteArray compressed = qbpdf::deflateData(QByteArray(1 << 20, 'x'));
    // These bounds hold the compressed size between 954 and 4194 bytes, so the ratio really lies
    // beyond 250.
    ASSERT_GT(1 << 20, 250 * compressed.size());
    ASSERT_LT(1 << 20, 1100 * compressed.size());
    LogCapture capture;
    EXPECT_EQ(qbpdf::flateDecode(compressed, qbpdf::InflationLimit::Normal), std::nullopt);
    EXPECT_EQ(capture.lines(), kBail250);

    QByteArray plain(500 * 1024, 'x');
    for (int i = 0; i < 500; ++i)
        plain.append(char((i * i * 31 + i / 7) % 251));
    const QByteArray objectStream = qbpdf::deflateData(plain);
    // 512500 bytes must have shrunk to between 684 and 2049 for the two limits to disagree about
    // the same stream.
    ASSERT_GT(plain.size(), 250 * objectStream.size());
    ASSERT_LT(plain.size(), 750 * objectStream.size());
    capture.clear();
    EXPECT_EQ(qbpdf::flateDecode(objectStream, qbpdf::InflationLimit::ObjectStream), plain);
    EXPECT_TRUE(capture.lines().isEmpty());
    EXPECT_EQ(qbpdf::flateDecode(objectStream, qbpdf::InflationLimit::Normal), std::nullopt);
    EXPECT_EQ(capture.lines(), kBail250);
}

TEST(flateDecode, DamagedDataLogsAndGivesNothing)
{
    LogCapture capture;
    EXPECT_EQ(qbpdf::flateDecode("no zlib header", qbpdf::InflationLimit::Normal), std::nullopt);
    EXPECT_EQ(capture.lines(), QStringList{"FlateDecode: decoding error."});
}
