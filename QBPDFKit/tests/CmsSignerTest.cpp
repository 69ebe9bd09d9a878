/*
 * Signs byte arrays holding a reserved signature place and has OpenSSL verify the result. The
 * builder records in the placeholder where the byte range and the Contents lie, and signData fills
 * both in place without changing the size. Refused calls must leave the bytes as they were.
 * dataFromData joins the two ranges around the gap, which gives the content the signature is
 * checked against.
 */
#include "signatures/CmsSigner.h"
#include "signatures/OpenSSLHandles.h"
#include "support/TestPki.h"

#include <QBPDFKit/signatures/SigningIdentity.h>

#include <gtest/gtest.h>

using qbpdf::CmsSigner;
using qbpdf::SignaturePlaceholder;

namespace {

std::shared_ptr<qbpdf::SigningIdentity> identity()
{
    // Loaded on the first call and shared by the tests that sign.
    static const auto loaded = TestPki::identity(u"signer"_qs);
    return loaded;
}

// `before` bytes, the byte range template, filler, the Contents reservation, `after` bytes.
QByteArray reserved(qsizetype before, qsizetype contentLength, qsizetype after, SignaturePlaceholder &placeholder)
{
    QByteArray bytes(before, 'a');
    placeholder.byteRangeOffset = bytes.size();
    bytes += SignaturePlaceholder::kByteRangeTemplate.toByteArray() + " /Contents ";
    placeholder.contentsOffset = bytes.size();
    placeholder.contentLength = contentLength;
    bytes += SignaturePlaceholder::contentsTemplate(contentLength) + QByteArray(after, 'z');
    return bytes;
}

}

TEST(CmsSigner, FillsRightAlignedRangeAndASignatureOverEverythingButTheGap)
{
    SignaturePlaceholder placeholder;
    // The 41-byte range template and the 11 bytes of " /Contents " make 52, so the reservation
    // starts at exactly 1234.
    QByteArray bytes = reserved(1234 - 52, 8192, 100, placeholder);
    const qsizetype size = bytes.size();
    QString error;
    ASSERT_TRUE(CmsSigner::signData(bytes, placeholder, *identity(), &error)) << error.toStdString();
    EXPECT_EQ(bytes.size(), size);
    // The gap is 2 * 8192 hex digits plus the two angle brackets, 16386 bytes, so the second range
    // starts at 1234 + 16386 = 17620.
    const QByteArray expectedRange = "[ 0        1234       17620         100 ]";
    EXPECT_EQ(bytes.mid(placeholder.byteRangeOffset, SignaturePlaceholder::kByteRangeTemplate.size()), expectedRange);

    // One byte further skips the opening bracket. Unused digits decode to bytes after the CMS
    // structure, which the DER reader does not need.
    const QByteArray signature = QByteArray::fromHex(bytes.mid(placeholder.contentsOffset + 1, 2 * 8192));
    const auto covered = CmsSigner::dataFromData(bytes, 0, 1234, 17620, 100);
    ASSERT_TRUE(covered);
    const qbpdf::BioPtr input = qbpdf::memoryReader(signature);
    const qbpdf::CmsPtr cms(d2i_CMS_bio(input.get(), nullptr));
    ASSERT_TRUE(cms);
    const qbpdf::BioPtr content = qbpdf::memoryReader(*covered);
    // The signature is detached, so the covered bytes are passed in; only the signer's certificate
    // chain goes unchecked.
    EXPECT_EQ(CMS_verify(cms.get(), nullptr, nullptr, content.get(), nullptr, CMS_NO_SIGNER_CERT_VERIFY | CMS_BINARY), 1);
}

TEST(CmsSigner, SignatureLargerThanItsPlaceTellsTheLengthAndLeavesTheBytes)
{
    SignaturePlaceholder placeholder;
    QByteArray bytes = reserved(10, 64, 10, placeholder);
    const QByteArray before = bytes;
    QString error;
    qsizetype needed = 0;
    EXPECT_FALSE(CmsSigner::signData(bytes, placeholder, *identity(), &error, &needed));
    EXPECT_EQ(bytes, before);
    EXPECT_GT(needed, 64);
    EXPECT_TRUE(error.contains(u"larger than its reserved place"));
}

TEST(CmsSigner, PlaceholderNotWhereRecordedIsRefused)
{
    SignaturePlaceholder placeholder;
    QByteArray bytes = reserved(10, 100, 10, placeholder);
    const QByteArray before = bytes;
    QString error;
    // One byte off is enough for a refusal; the offset is then restored so that the negative range
    // offset is tested alone.
    placeholder.contentsOffset += 1;
    EXPECT_FALSE(CmsSigner::signData(bytes, placeholder, *identity(), &error));
    placeholder.contentsOffset -= 1;
    placeholder.byteRangeOffset = -1;
    EXPECT_FALSE(CmsSigner::signData(bytes, placeholder, *identity(), &error));
    EXPECT_EQ(bytes, before);
}

TEST(CmsSigner, RangesUpToTheEndAreCutOneByteFurtherAreNot)
{
    const QByteArray data = "0123456789";
    // 7 + 3 = 10 is just the end of the data, while 7 + 4 = 11 is past it. In the last call the
    // first range is the one that overruns.
    EXPECT_EQ(CmsSigner::dataFromData(data, 0, 3, 7, 3), QByteArray("012789"));
    EXPECT_FALSE(CmsSigner::dataFromData(data, 0, 3, 7, 4));
    EXPECT_FALSE(CmsSigner::dataFromData(data, 0, 11, 10, 0));
}
