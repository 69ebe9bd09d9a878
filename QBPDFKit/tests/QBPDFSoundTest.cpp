/*
 * Checks sounds from three sides: audio files imported and exported again, PDF sound streams read
 * with their defaults, and samples handed to a player as bytes or as a temporary AIFF copy.
 * libsndfile is the independent judge: writeFile makes the input and readFile reads back what the
 * sound wrote. AIFFURL makes the copy and repeats its path while the file exists; deleteAIFFData
 * or the end of the sound object removes it. A LogCapture has to exist before the call whose
 * message is looked for.
 */
#include <QBPDFKit/annotations/QBPDFSound.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include "support/LogCapture.h"
#include "support/ParseSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sndfile.h>

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A second of a rising tone at 8000 Hz, two channels, full scale.
std::vector<short> tone()
{
    // Samples are interleaved, left then right. The right channel is inverted and at half
    // strength, so swapped channels or a lost sign would show. The peak of 32000 stays within the
    // 32767 a short can hold.
    std::vector<short> samples;
    for (int i = 0; i < 8000; ++i) {
        const double value = std::sin(i * (0.01 + i * 0.000002)) * 32000;
        samples.push_back(short(value));
        samples.push_back(short(-value / 2));
    }
    return samples;
}

bool writeFile(const QString &path, int format, const std::vector<short> &samples)
{
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = 2;
    info.format = format;
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file)
        return false;
    // The count is in frames, not samples: 16000 shorts in two channels make 8000 frames.
    sf_writef_short(file, samples.data(), sf_count_t(samples.size() / 2));
    sf_close(file);
    return true;
}

// The samples as libsndfile reads them, scaled to 16 bits.
std::vector<short> readFile(const QString &path, int *format = nullptr)
{
    SF_INFO info{};
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return {};
    // One short per channel for each frame, since the read below also counts in frames.
    std::vector<short> samples(static_cast<size_t>(info.frames * info.channels));
    sf_readf_short(file, samples.data(), info.frames);
    sf_close(file);
    if (format)
        *format = info.format;
    return samples;
}

// A sound stream of the dictionary text and the sample bytes.
std::shared_ptr<QBPDFObjectStream> streamOf(const QByteArray &dictionary, const QByteArray &samples = {})
{
    const auto entries = parseText(sharedBytes(dictionary), QBPDFParseOptionInline)->dictionaryValue();
    return QBPDFMakeStream(entries, samples, {0, quint64(samples.size())});
}

}

TEST(QBPDFSound, AudioFilesComeBackWithinOneStep)
{
    QTemporaryDir dir;
    // The bits and encoding are those expected after import: 8-bit unsigned samples stay as they
    // are, while 24-bit and mu-law ones become 16-bit signed.
    const struct {
        const char *name;
        int format;
        qint64 bits;
        const char *encoding;
    } cases[] = {
        {"pcm16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16, "/Signed"},
        {"unsigned8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 8, "/Raw"},
        {"pcm24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 16, "/Signed"},
        {"mulaw.au", SF_FORMAT_AU | SF_FORMAT_ULAW, 16, "/Signed"},
    };
    for (const auto &example : cases) {
        SCOPED_TRACE(example.name);
        const QString source = dir.filePath(QString::fromLatin1(example.name));
        ASSERT_TRUE(writeFile(source, example.format, tone()));
        // Compared with the file as read back, not with the tone, because writing 8-bit or mu-law
        // already loses detail that the sound cannot restore.
        const std::vector<short> original = readFile(source);
        const auto sound = QBPDFSound::soundFromFile(source);
        ASSERT_TRUE(sound);
        EXPECT_EQ(sound->sampleRate(), 8000);
        EXPECT_EQ(sound->numberOfChannels(), 2);
        EXPECT_EQ(sound->bitsPerSample(), example.bits);
        EXPECT_EQ(QString::fromLatin1(sound->xObject()->object(u"E"_s)->directObject()), QString::fromLatin1(example.encoding));
        if (example.bits == 16) {
            // Big-endian in the stream whatever the file's order.
            const QByteArray data = sound->sampleData();
            ASSERT_GE(data.size(), 4);
            // Bytes 2 and 3 form the second sample, high byte first, which is the right channel of
            // the first frame.
            EXPECT_EQ(short((quint8(data[2]) << 8) | quint8(data[3])), original[1]);
        }
        const QString exported = dir.filePath(u"out-"_s + QString::fromLatin1(example.name));
        ASSERT_TRUE(sound->writeAudioFile(exported));
        const std::vector<short> back = readFile(exported);
        // The loop below indexes both lists, so their sizes must match first.
        ASSERT_EQ(back.size(), original.size());
        int worst = 0;
        for (size_t i = 0; i < back.size(); ++i)
            worst = std::max(worst, std::abs(back[i] - original[i]));
        EXPECT_LE(worst, 1);
    }
}

TEST(QBPDFSound, StreamsAreReadWithTheirDefaultsAndRealRates)
{
    // The rate is written as a real number, and bits, channels and encoding are left out, so 8, 1
    // and Raw must be filled in.
    const auto plain = QBPDFSound::soundWithXObject(streamOf("<< /Type /Sound /R 8000.0 >>", QByteArray("\x80\xff", 2)));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->sampleRate(), 8000);
    EXPECT_EQ(plain->bitsPerSample(), 8);
    EXPECT_EQ(plain->numberOfChannels(), 1);
    EXPECT_EQ(plain->encodingFormat(), QBPDFSoundEncoding::Raw);
    // Raw bytes are unsigned around 128: 0x80 gives (128 - 128) * 256 = 0, and 0xFF gives (255 -
    // 128) * 256 = 32512.
    EXPECT_EQ(plain->linearSamples(), (QList<qint16>{0, 127 * 256}));

    LogCapture log;
    // A missing rate is fatal and yields no sound, whereas the unknown encoding below only warns
    // and falls back to Raw.
    EXPECT_FALSE(QBPDFSound::soundWithXObject(streamOf("<< /Type /Sound >>")));
    EXPECT_TRUE(log.contains(u"ERROR: Sound object must include sample rate parameter (R)"_s));
    const auto odd = QBPDFSound::soundWithXObject(streamOf("<< /R 8000 /E /Opus >>"));
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->encodingFormat(), QBPDFSoundEncoding::Raw);
    EXPECT_TRUE(log.contains(u"WARNING: Unrecognzied Sound encoding format name: Opus"_s));
}

TEST(QBPDFSound, CompandedSamplesAreDecodedOnExport)
{
    // The bytes stand for zero and the two extremes of mu-law. A-law has no zero: its smallest
    // steps are 8 and -8, from 0xD5 and 0x55.
    const auto muLaw = QBPDFSound::soundWithData(QByteArray("\xff\x00\x80", 3), 8000, 1, 8, QBPDFSoundEncoding::MuLaw);
    EXPECT_EQ(muLaw->linearSamples(), (QList<qint16>{0, -32124, 32124}));
    const auto aLaw = QBPDFSound::soundWithData(QByteArray("\xd5\x55\xaa", 3), 8000, 1, 8, QBPDFSoundEncoding::ALaw);
    EXPECT_EQ(aLaw->linearSamples(), (QList<qint16>{8, -8, 32256}));
    QTemporaryDir dir;
    const QString path = dir.filePath(u"mu.wav"_s);
    ASSERT_TRUE(muLaw->writeAudioFile(path));
    int format = 0;
    EXPECT_EQ(readFile(path, &format), (std::vector<short>{0, -32124, 32124}));
    // The export holds plain 16-bit samples, not the companded bytes of the stream.
    EXPECT_EQ(format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_16);
}

TEST(QBPDFSound, PlayersGetAPrivateAIFFCopyMadeAgainWhenGone)
{
    // Big-endian 16-bit samples 1000 and -2.
    const auto sound = QBPDFSound::soundWithData(QByteArray("\x03\xe8\xff\xfe", 4), 8000, 1, 16);
    const QString path = sound->AIFFURL().toLocalFile();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(sound->AIFFURL().toLocalFile(), path);
    const QFileInfo folder(QFileInfo(path).absolutePath());
    EXPECT_FALSE(folder.isSymLink());
    // Group and others may neither list nor enter the folder that holds the copy.
    EXPECT_EQ(folder.permissions() & (QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther), QFile::Permissions());
    int format = 0;
    // 0x03E8 is 1000 and 0xFFFE is -2, so both byte order and sign survive the copy.
    EXPECT_EQ(readFile(path, &format), (std::vector<short>{1000, -2}));
    EXPECT_EQ(format & SF_FORMAT_TYPEMASK, SF_FORMAT_AIFF);
    QFile copy(path);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(sound->audioData(), copy.readAll());

    // Removes the folder along with the file; the next request makes a new copy at another path.
    sound->deleteAIFFData();
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(QFileInfo::exists(folder.absoluteFilePath()));
    const QString again = sound->AIFFURL().toLocalFile();
    EXPECT_NE(again, path);
    ASSERT_TRUE(QFile::remove(again));
    // A copy removed behind the sound's back is made again under a new name.
    const QString third = sound->AIFFURL().toLocalFile();
    EXPECT_TRUE(QFileInfo(third).isFile());
    EXPECT_NE(third, again);
}

TEST(QBPDFSound, RawSoundsPlayTheirSamplesAndCompandedOnesADecodedCopy)
{
    const auto raw = QBPDFSound::soundWithData(QByteArray("\x80\xff", 2), 8000, 1, 8, QBPDFSoundEncoding::Raw);
    EXPECT_EQ(raw->audioData(), QByteArray("\x80\xff", 2));
    // Declared outside the block so that the path outlives the sound and can be checked after its
    // destruction.
    QString folder;
    {
        const auto muLaw = QBPDFSound::soundWithData(QByteArray("\xff\x00\x80", 3), 8000, 1, 8, QBPDFSoundEncoding::MuLaw);
        const QString path = muLaw->AIFFURL().toLocalFile();
        EXPECT_EQ(readFile(path), (std::vector<short>{0, -32124, 32124}));
        EXPECT_TRUE(muLaw->description().contains(u"Sample Rate: 8000 Channels: 1 BitsPerSample: 8 xObject: "_s));
        folder = QFileInfo(path).absolutePath();
        ASSERT_TRUE(QFileInfo(folder).isDir());
    }
    // The copy goes with the sound object.
    EXPECT_FALSE(QFileInfo::exists(folder));
    LogCapture log;
    // No audio file can be made with 5000 channels. Both calls then return something empty and
    // leave a log line.
    const auto unwritable = QBPDFSound::soundWithData(QByteArray("\x01\x02", 2), 8000, 5000, 16);
    EXPECT_TRUE(unwritable->audioData().isEmpty());
    EXPECT_TRUE(unwritable->AIFFURL().isEmpty());
    EXPECT_TRUE(log.contains(u"Can't extract audio data"_s));
}
