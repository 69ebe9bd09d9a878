#include "codecs/QBPDFZlib.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace {
QByteArray sample()
{
    QByteArray plain;
    for (int i = 0; i < 5000; ++i)
        plain.append(char('a' + i * 7 % 26));
    return plain;
}
}

TEST(QBPDFZlib, DeflatedDataInflatesBack)
{
    const QByteArray plain = sample();
    const QByteArray compressed = qbpdf::deflateData(plain);
    ASSERT_FALSE(compressed.isEmpty());
    QByteArray output(plain.size(), '\0');
    qsizetype length = -1;
    ASSERT_EQ(QBPDFInflate(std::span<char>(output.data(), output.size()), length, compressed), Z_OK);
    EXPECT_EQ(output.first(length), plain);
}

TEST(QBPDFZlib, TruncatedStreamGivesTheBytesDecodedSoFar)
{
    const QByteArray plain = sample();
    const QByteArray compressed = qbpdf::deflateData(plain);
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
    qsizetype length = -1;
    EXPECT_EQ(QBPDFInflate(std::span<char>(output.data(), output.size()), length, compressed), Z_BUF_ERROR);
    EXPECT_EQ(QBPDFInflate(std::span<char>(output.data(), output.size()), length, "not zlib at all"), Z_DATA_ERROR);
    EXPECT_EQ(QBPDFDeflate(std::span<char>(output.data(), 10), length, sample()), Z_BUF_ERROR);
    EXPECT_EQ(length, -1);
}
