/*
 * Builds PDF streams in memory and checks what comes out when they are decoded, written, copied or
 * given new bytes. Input is deflated on the spot, wrapped with a dictionary, then read back
 * through decodedData() or directObject(). A stream holds stored bytes, a cache of decoded bytes
 * and entries such as Filter and Length, and the tests check that the three stay in step after an
 * update. Where logging matters, a LogCapture is set up before the calls it watches, so that
 * silence or one exact message can be checked.
 */
#include <QBPDFKit/document/QBPDFDocument.h>
#include "document/QBPDFDocumentDetail.h"
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectBoolean.h>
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

// The range starts at 0 and spans the whole array, so all of `raw` is stream data. No Length is
// added, so a stream made here has just the entries its test names.
std::shared_ptr<QBPDFObjectStream> streamOf(const QByteArray &raw, const QBPDFDictionaryMap &entries)
{
    return QBPDFMakeStream(entries, raw, {0, quint64(raw.size())});
}
}

TEST(QBPDFObjectStream, HighlyCompressibleDataDecodesAndImagesStopAtTheirSize)
{
    // A megabyte of zeros deflates about a thousandfold, as real image masks do.
    const QByteArray zeros(1 << 20, '\0');
    const QByteArray compressed = qbpdf::deflateData(zeros);
    // Guards the premise: 1048576 / 750 is about 1398, so the compressed form must be under 1.4
    // kB. With a weaker ratio the cases below would no longer show that extreme compression is
    // accepted.
    ASSERT_GT(zeros.size(), 750 * compressed.size());
    const auto integer = [](qint64 value) { return QBPDFMakeInteger(value); };
    // The profile has no data at all; the count of three components for the ICC-based case can
    // come only from N.
    const auto iccProfile = QBPDFMakeStream({{"N", integer(3)}}, "", {0, 0});
    struct Case
    {
        const char *what;
        QBPDFDictionaryMap entries;
        // For images this is height * (1 + ceil(width * components * bits / 8)), the 1 being room
        // for a predictor byte per row. Mask: 1024 * (1 + 1023) = 1048576, exactly the input.
        // Inline RGB: 10 * (1 + 30) = 310. ICC with 4 bits: 10 * (1 + 15) = 160. Where no size can
        // be worked out, as with the colour space CS0, the whole megabyte is expected.
        qsizetype decodedSize;
    };
    const QList<Case> cases{
        {"content stream", {}, zeros.size()},
        {"object stream", {{"Type", name("ObjStm")}}, zeros.size()},
        {"image mask that needs it all", {{"Subtype", name("Image")}, {"ImageMask", QBPDFMakeBoolean(true)},
                                          {"Width", integer(8184)}, {"Height", integer(1024)}}, zeros.size()},
        {"grey image: rows of 10 samples and a predictor byte", {{"Subtype", name("Image")}, {"Width", integer(10)},
                                          {"Height", integer(10)}, {"BitsPerComponent", integer(8)},
                                          {"ColorSpace", name("DeviceGray")}}, 110},
        {"inline image", {{"W", integer(10)}, {"H", integer(10)}, {"BPC", integer(8)}, {"CS", name("RGB")}}, 310},
        {"ICC-based image", {{"Subtype", name("Image")}, {"Width", integer(10)}, {"Height", integer(10)},
                             {"BitsPerComponent", integer(4)},
                             {"ColorSpace", QBPDFMakeArray({name("ICCBased"), iccProfile})}}, 160},
        {"image whose colour space is not plain", {{"Subtype", name("Image")}, {"Width", integer(10)},
                                          {"Height", integer(10)}, {"BitsPerComponent", integer(8)},
                                          {"ColorSpace", name("CS0")}}, zeros.size()},
    };
    LogCapture capture;
    for (const Case &c : cases) {
        QBPDFDictionaryMap entries = c.entries;
        // Added to a copy, since the cases are const and all share this one filter.
        entries.insert("Filter", name("FlateDecode"));
        const QByteArray decoded = streamOf(compressed, entries)->decodedData()->data();
        EXPECT_EQ(decoded.size(), c.decodedSize) << c.what;
        // An empty result would pass this check too; the size check before it rules that out.
        EXPECT_TRUE(zeros.startsWith(decoded)) << c.what;
    }
    // Stopping at the image's size is a normal end of decoding, so it must not be logged as
    // damaged or surplus data.
    EXPECT_TRUE(capture.lines().isEmpty());
}

TEST(QBPDFObjectStream, FilterChainsWithTheirParameters)
{
    // Two PNG-predicted rows, each a tag byte and three samples. Tag 00 leaves 01 02 03 as it is;
    // tag 02 adds the row above, so 01 01 01 becomes 02 03 04.
    const QByteArray rows = QByteArray::fromHex("00010203" "02010101");
    // Filter lists the decoders in the order they run, the reverse of encoding: the data was
    // deflated first and put into ASCII85 last. DecodeParms pairs with it by index, so the null
    // keeps the predictor's dictionary lined up with FlateDecode.
    const auto perFilter = streamOf(encode85(qbpdf::deflateData(rows)),
                                    {{"Filter", QBPDFMakeArray({name("ASCII85Decode"), name("FlateDecode")})},
                                     {"DecodeParms", QBPDFMakeArray({QBPDFMakeNull(), QBPDFMakeDictionary({{"Predictor", QBPDFMakeInteger(12)},
                                                                                                           {"Columns", QBPDFMakeInteger(3)}})})}});
    EXPECT_EQ(perFilter->decodedData()->data().toHex(), "010203020304");
    EXPECT_TRUE(perFilter->canDecodeData());

    LogCapture capture;
    const auto unsupported = streamOf("abc", {{"Filter", name("JBIG2Decode")}});
    // Has to be asked before decodedData(), because the attempt to decode changes the answer to
    // true.
    EXPECT_FALSE(unsupported->canDecodeData());
    EXPECT_EQ(unsupported->decodedData()->data(), QByteArray());
    // Comparing the whole list also shows that canDecodeData() logged nothing and that the failure
    // is reported once.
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
    // The stored bytes must sit directly between the two line ends; an extra byte on either side
    // would make them disagree with Length.
    EXPECT_TRUE(written.contains("stream\r\n" + stream->storedBytes() + "\nendstream"));

    // New bytes discard the decoded data; the written Length follows the bytes held.
    stream->updateRawData(qbpdf::deflateData("BT ET"));
    // updateRawData() takes bytes already encoded for the current Filter, which is why they were
    // deflated first. A stale cache would still give the "q ... Q" text here.
    EXPECT_EQ(stream->decodedData()->data(), "BT ET");
    EXPECT_TRUE(stream->directObject().contains("/Length " + QByteArray::number(stream->storedBytes().size())));
}

// Compressed only once its bytes are needed: its plain bytes serve at once, and whatever reads
// its stored bytes (writing, a copy) gets the compressed ones; bytes set before that stay.
TEST(QBPDFObjectStream, AStreamDeflatingLaterCompressesWhenItsBytesAreNeeded)
{
    const QByteArray plain = "q 1 0 0 1 0 0 cm Q\n";
    const auto written = QBPDFObjectStream::streamDeflatingLater(plain, nullptr, 0, 0);
    EXPECT_EQ(written->decodedData()->data(), plain);
    EXPECT_EQ(written->object(QStringLiteral("Filter"))->stringValue(), "FlateDecode");
    const QByteArray bytes = written->directObject();
    // Deflating the same text separately gives the bytes to compare with. The written Length has
    // to be this compressed size, not the 19 bytes of the plain text.
    const QByteArray stored = qbpdf::deflateData(plain);
    EXPECT_TRUE(bytes.contains("/Length " + QByteArray::number(stored.size())));
    EXPECT_TRUE(bytes.contains("stream\r\n" + stored + "\nendstream"));

    const auto copied = QBPDFObjectStream::streamDeflatingLater(plain, nullptr, 0, 0)->copy()->asStream();
    EXPECT_EQ(copied->storedBytes(), stored);
    // Drops the plain bytes the copy may have brought along; without this the next check could
    // pass without touching the compressed ones.
    copied->releaseDecodedData();
    EXPECT_EQ(copied->decodedData()->data(), plain) << "inflated from the copy's own bytes";

    // The bytes are replaced before anything has asked for the compressed form. The pending
    // compression of the old text must then be given up, or it would overwrite the new bytes
    // later.
    const auto replaced = QBPDFObjectStream::streamDeflatingLater(plain, nullptr, 0, 0);
    replaced->updateRawData(qbpdf::deflateData("BT ET"));
    EXPECT_EQ(replaced->decodedData()->data(), "BT ET");
    EXPECT_EQ(replaced->storedBytes(), qbpdf::deflateData("BT ET"));
}

TEST(QBPDFObjectStream, UpdatingTheBytesReplacesAnIndirectLength)
{
    auto document = QBPDFDocument::create();
    // Object 9 holds the length 3, and stream 8 points to it instead of holding a number. After
    // the update object 9 itself must read 6, so that following the reference gives the size of
    // "abcdef".
    document->setObject(QBPDFMakeIntegerWithID(3, qbpdf::objectHolder(document), 9, 0), 9, 0);
    auto stream = QBPDFMakeStreamWithID({{"Length", QBPDFMakeReferenceWithID(qbpdf::objectHolder(document), 9, 0)}}, "abc", {0, 3}, qbpdf::objectHolder(document), 8, 0);
    stream->updateRawData("abcdef");
    EXPECT_EQ(document->objectWithNumber(9, 0, true)->longLongValue(), 6);
    EXPECT_EQ(stream->decodedData()->data(), "abcdef");
}

TEST(QBPDFObjectStream, NewDataDropsTheParametersOfTheOldFilters)
{
    // Stored with a predictor: the parameters describe the old bytes only.
    const QByteArray rows = QByteArray::fromHex("00010203" "02010101");
    // A lambda, so that each use gets a dictionary of its own: the one set as DP further down is
    // not the object the first update dropped.
    const auto predictor = [] { return QBPDFMakeDictionary({{"Predictor", QBPDFMakeInteger(12)}, {"Columns", QBPDFMakeInteger(3)}}); };
    const auto stream = streamOf(qbpdf::deflateData(rows),
                                 {{"Filter", name("FlateDecode")},
                                  {"DecodeParms", predictor()},
                                  {"BBox", QBPDFMakeArray({QBPDFMakeInteger(0), QBPDFMakeInteger(0), QBPDFMakeInteger(9), QBPDFMakeInteger(9)})}});
    // Shows that the predictor applies to the old bytes, and has the stream decode once, so the
    // update below must also replace a result already worked out.
    ASSERT_EQ(stream->decodedData()->data().toHex(), "010203020304");

    const QByteArray content = "q 0 1 -1 0 9 0 cm /Fm0 Do Q";
    stream->updateWithData(content);
    // updateWithData() takes plain bytes and encodes them itself. Had the predictor survived, the
    // first byte of each group of four would be taken for a row tag and the text would come out
    // garbled.
    EXPECT_EQ(stream->decodedData()->data(), content);
    EXPECT_EQ(stream->object(QStringLiteral("Filter"))->stringValue(), "FlateDecode");
    EXPECT_EQ(stream->object(QStringLiteral("DecodeParms")), nullptr);
    EXPECT_EQ(stream->object(QStringLiteral("DP")), nullptr);
    // BBox describes the content's area, not its encoding, so it outlives the change of filter.
    EXPECT_NE(stream->object(QStringLiteral("BBox")), nullptr);

    // DP is the short form of DecodeParms. It was absent during the first update, so only this
    // second one shows that an existing DP is removed.
    stream->setObject(QStringLiteral("DP"), predictor());
    stream->updateEncodedData("0 0 9 9 re f", {});
    // With an empty filter the given bytes are stored as they are, and Filter has to go, or plain
    // text would be inflated.
    EXPECT_EQ(stream->decodedData()->data(), "0 0 9 9 re f");
    EXPECT_EQ(stream->object(QStringLiteral("Filter")), nullptr);
    EXPECT_EQ(stream->object(QStringLiteral("DP")), nullptr);
}
