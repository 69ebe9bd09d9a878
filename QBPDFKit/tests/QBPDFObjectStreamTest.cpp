#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectNull.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include "codecs/QBPDFZlib.h"
#include "support/ASCII85Encode.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {
QBPDFObjectPtr name(const char *text)
{
    return QBPDFMakeName(QString::fromLatin1(text));
}

std::shared_ptr<QBPDFObjectStream> streamOf(const QByteArray &raw, const QBPDFDictionaryMap &entries)
{
    return QBPDFMakeStream(entries, raw, {0, quint64(raw.size())});
}
}

TEST(QBPDFObjectStream, ObjectStreamsGetTheLargerInflationCap)
{
    // About 1000 times its compressed size, a little less than 750 times with some noise.
    QByteArray plain(500 * 1024, 'x');
    for (int i = 0; i < 500; ++i)
        plain.append(char((i * i * 31 + i / 7) % 251));
    const QByteArray compressed = qbpdf::deflateData(plain);
    LogCapture capture;
    const auto objectStream = streamOf(compressed, {{"Type", name("ObjStm")}, {"Filter", name("FlateDecode")}});
    EXPECT_EQ(objectStream->decodedData()->data(), plain);
    EXPECT_TRUE(capture.lines().isEmpty());
    const auto contentStream = streamOf(compressed, {{"Filter", name("FlateDecode")}});
    EXPECT_EQ(contentStream->decodedData()->data(), QByteArray());
    EXPECT_EQ(capture.lines(), (QStringList{"Bailing on inflation at 250 times compressed length", "FlateDecode: decoding error."}));
}

TEST(QBPDFObjectStream, FilterChainsWithTheirParameters)
{
    const QByteArray rows = QByteArray::fromHex("00010203" "02010101");
    const auto perFilter = streamOf(encode85(qbpdf::deflateData(rows)),
                                    {{"Filter", QBPDFMakeArray({name("ASCII85Decode"), name("FlateDecode")})},
                                     {"DecodeParms", QBPDFMakeArray({QBPDFMakeNull(), QBPDFMakeDictionary({{"Predictor", QBPDFMakeInteger(12)},
                                                                                                           {"Columns", QBPDFMakeInteger(3)}})})}});
    EXPECT_EQ(perFilter->decodedData()->data().toHex(), "010203020304");
    EXPECT_TRUE(perFilter->canDecodeData());

    LogCapture capture;
    const auto unsupported = streamOf("abc", {{"Filter", name("JBIG2Decode")}});
    EXPECT_FALSE(unsupported->canDecodeData());
    EXPECT_EQ(unsupported->decodedData()->data(), QByteArray());
    EXPECT_EQ(capture.lines(), QStringList{"Unsupported filter: JBIG2Decode"});
    EXPECT_TRUE(unsupported->canDecodeData()); // decoding was asked for already
}

TEST(QBPDFObjectStream, DeflatedStreamsKeepTheirPlainBytes)
{
    const QByteArray plain = "q 1 0 0 1 0 0 cm Q\n";
    const auto stream = QBPDFMakeStreamByDeflating(plain);
    EXPECT_EQ(stream->decodedData()->data(), plain);
    EXPECT_EQ(stream->object(QStringLiteral("Filter"))->stringValue(), "FlateDecode");
    EXPECT_EQ(stream->object(QStringLiteral("Length"))->longLongValue(), qint64(stream->range().length));
    const QByteArray written = stream->directObject();
    EXPECT_TRUE(written.contains("stream\r\n" + stream->storedBytes() + "\nendstream"));

    // New bytes discard the decoded data; the written Length follows the bytes held.
    stream->updateRawData(qbpdf::deflateData("BT ET"));
    EXPECT_EQ(stream->decodedData()->data(), "BT ET");
    EXPECT_TRUE(stream->directObject().contains("/Length " + QByteArray::number(stream->storedBytes().size())));
}

TEST(QBPDFObjectStream, UpdatingTheBytesReplacesAnIndirectLength)
{
    auto document = QBPDFDocument::create();
    document->setObject(QBPDFMakeIntegerWithID(3, document, 9, 0), 9, 0);
    auto stream = QBPDFMakeStreamWithID({{"Length", QBPDFMakeReferenceWithID(document, 9, 0)}}, "abc", {0, 3}, document, 8, 0);
    stream->updateRawData("abcdef");
    EXPECT_EQ(document->objectWithNumber(9, 0, true)->longLongValue(), 6);
    EXPECT_EQ(stream->decodedData()->data(), "abcdef");
}
