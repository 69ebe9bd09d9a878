#include <QBPDFKit/annotations/QBPDFSound.h>
#include <QBPDFKit/annotations/QBPDFSoundSamples.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include "codecs/QBPDFZlib.h"
#include "support/LogCapture.h"
#include "support/ParseSupport.h"

#include <QRandomGenerator>

#include <cmath>

#include <gtest/gtest.h>

namespace {

// A slow wave with a little noise: it compresses, so damage to its Flate stream shows.
QByteArray wave(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(77);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(int(100 * std::sin(double(i) * 0.01)) + random.bounded(4));
    return bytes;
}

std::shared_ptr<QBPDFSound> soundOf(const QByteArray &dictionary, const QByteArray &stored)
{
    const auto entries = parseText(sharedBytes(dictionary), QBPDFParseOptionInline)->dictionaryValue();
    return QBPDFSound::soundWithXObject(QBPDFMakeStream(entries, stored, {0, quint64(stored.size())}));
}

// All the samples, asked for `piece` at a time.
QList<qint16> readInPieces(QBPDFSoundSamples &samples, qsizetype piece)
{
    QList<qint16> all;
    QList<qint16> buffer(piece);
    while (const qsizetype count = samples.read(buffer.data(), piece))
        all.append(buffer.first(count));
    return all;
}

} // namespace

TEST(QBPDFSoundSamples, PiecesGiveTheSamplesOfTheWholeDecoding)
{
    // An odd length leaves a sample cut at the end of the stream for the wider formats.
    const QByteArray bytes = wave(150'001);
    const QByteArray hex = bytes.toHex() + '>';
    const struct {
        const char *entries;
        QByteArray stored;
    } cases[] = {
        {"/B 8 /C 1 /E /Raw", bytes},
        {"/B 8 /C 2 /E /Signed /Filter /FlateDecode", qbpdf::deflateData(bytes)},
        {"/B 16 /C 2 /E /Signed /Filter [/FlateDecode]", qbpdf::deflateData(bytes)},
        {"/B 16 /C 1 /E /Raw /Filter /FlateDecode", qbpdf::deflateData(bytes)},
        {"/B 24 /C 2 /E /Signed", bytes},
        {"/B 32 /C 1 /E /Signed /Filter /FlateDecode", qbpdf::deflateData(bytes)},
        {"/B 12 /C 1 /E /Signed /Filter /FlateDecode", qbpdf::deflateData(bytes)},
        {"/B 8 /C 1 /E /muLaw /Filter /FlateDecode", qbpdf::deflateData(bytes)},
        {"/B 8 /C 2 /E /ALaw", bytes},
        // Filters other than Flate alone are decoded whole, then converted piece by piece.
        {"/B 16 /C 2 /E /Signed /Filter /ASCIIHexDecode", hex},
        {"/B 16 /C 1 /E /Signed /Filter [/ASCIIHexDecode /FlateDecode]", qbpdf::deflateData(bytes).toHex() + '>'},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entries);
        const auto sound = soundOf(QByteArray("<< /Type /Sound /R 8000 ") + c.entries + " >>", c.stored);
        ASSERT_TRUE(sound);
        const QList<qint16> whole = sound->linearSamples();
        ASSERT_FALSE(whole.isEmpty());
        QBPDFSoundSamples samples(*sound);
        for (const qsizetype piece : {1, 7, 4096, 40'000, 200'000}) {
            SCOPED_TRACE(piece);
            samples.rewind();
            EXPECT_EQ(readInPieces(samples, piece), whole);
            EXPECT_TRUE(samples.atEnd());
        }
    }
}

TEST(QBPDFSoundSamples, AStreamCutShortOrDamagedEndsCleanly)
{
    const QByteArray bytes = wave(100'000);
    const QByteArray compressed = qbpdf::deflateData(bytes);
    const QByteArray entries = "<< /Type /Sound /R 8000 /B 16 /C 1 /E /Signed /Filter /FlateDecode >>";

    // Cut short: the samples read so far, as the whole decoding keeps them.
    const auto cut = soundOf(entries, compressed.first(compressed.size() / 2));
    QBPDFSoundSamples cutSamples(*cut);
    const QList<qint16> fromCut = readInPieces(cutSamples, 1000);
    EXPECT_GT(fromCut.size(), 1000);
    EXPECT_LT(fromCut.size(), 50'000);
    EXPECT_EQ(fromCut, cut->linearSamples());

    // Damaged in the middle: samples up to where the damage shows, then the end, with a log
    // line; the same after a rewind.
    QByteArray damaged = compressed;
    for (qsizetype i = damaged.size() / 2; i < damaged.size() / 2 + 64; ++i)
        damaged[i] = char(0xFF);
    const auto broken = soundOf(entries, damaged);
    QBPDFSoundSamples brokenSamples(*broken);
    LogCapture log;
    const QList<qint16> fromBroken = readInPieces(brokenSamples, 1000);
    EXPECT_TRUE(brokenSamples.atEnd());
    EXPECT_FALSE(log.lines().isEmpty());
    const QList<qint16> original = soundOf("<< /Type /Sound /R 8000 /B 16 /C 1 /E /Signed >>", bytes)->linearSamples();
    ASSERT_GT(fromBroken.size(), 1000);
    EXPECT_EQ(fromBroken.first(1000), original.first(1000));
    brokenSamples.rewind();
    EXPECT_EQ(readInPieces(brokenSamples, 333), fromBroken);

    // Not compressed at all though it says so: nothing, at once.
    QBPDFSoundSamples garbage(*soundOf(entries, "not a zlib stream"));
    qint16 sample = 0;
    EXPECT_EQ(garbage.read(&sample, 1), 0);
    EXPECT_TRUE(garbage.atEnd());
}
