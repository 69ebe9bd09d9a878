#include "codecs/QBPDFFlateDecode.h"
#include "codecs/QBPDFZlib.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {
const QStringList kBail250{"Bailing on inflation at 250 times compressed length", "FlateDecode: decoding error."};
}

TEST(QBPDFFlateDecode, InflatesWholeAndTruncatedStreams)
{
    QByteArray plain;
    for (int i = 0; i < 100000; ++i)
        plain.append(char(i % 251 ^ i / 13));
    const QByteArray compressed = QBPDFDeflateData(plain);
    LogCapture capture;
    EXPECT_EQ(QBPDFFlateDecode(compressed, QBPDFInflationLimit::Normal), plain);
    EXPECT_EQ(QBPDFFlateDecode(compressed + "trailing junk", QBPDFInflationLimit::Normal), plain);
    const auto truncated = QBPDFFlateDecode(compressed.first(compressed.size() / 2), QBPDFInflationLimit::Normal);
    ASSERT_TRUE(truncated);
    EXPECT_TRUE(plain.startsWith(*truncated));
    EXPECT_GT(truncated->size(), plain.size() / 4);
    EXPECT_EQ(QBPDFFlateDecode("", QBPDFInflationLimit::Normal), QByteArray());
    EXPECT_TRUE(capture.lines().isEmpty());
}

TEST(QBPDFFlateDecode, BombStopsAtTheCapAndObjectStreamsGetMore)
{
    // About 1000 times its compressed size: over the normal cap, under the object-stream one.
    const QByteArray compressed = QBPDFDeflateData(QByteArray(1 << 20, 'x'));
    ASSERT_GT(1 << 20, 250 * compressed.size());
    ASSERT_LT(1 << 20, 1100 * compressed.size());
    LogCapture capture;
    EXPECT_EQ(QBPDFFlateDecode(compressed, QBPDFInflationLimit::Normal), std::nullopt);
    EXPECT_EQ(capture.lines(), kBail250);

    QByteArray plain(500 * 1024, 'x');
    for (int i = 0; i < 500; ++i)
        plain.append(char((i * i * 31 + i / 7) % 251));
    const QByteArray objectStream = QBPDFDeflateData(plain);
    ASSERT_GT(plain.size(), 250 * objectStream.size());
    ASSERT_LT(plain.size(), 750 * objectStream.size());
    capture.clear();
    EXPECT_EQ(QBPDFFlateDecode(objectStream, QBPDFInflationLimit::ObjectStream), plain);
    EXPECT_TRUE(capture.lines().isEmpty());
    EXPECT_EQ(QBPDFFlateDecode(objectStream, QBPDFInflationLimit::Normal), std::nullopt);
    EXPECT_EQ(capture.lines(), kBail250);
}

TEST(QBPDFFlateDecode, DamagedDataLogsAndGivesNothing)
{
    LogCapture capture;
    EXPECT_EQ(QBPDFFlateDecode("no zlib header", QBPDFInflationLimit::Normal), std::nullopt);
    EXPECT_EQ(capture.lines(), QStringList{"FlateDecode: decoding error."});
}
