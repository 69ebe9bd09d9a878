/*
 * Exercises the sound recorder and its settings over fake audio devices, with the test itself
 * handing in samples and device events. Settings come from the stored defaults and fix the rate,
 * channels and bits of a recording. What was heard is written to a file, which a sound annotation
 * then reads back for comparison. The same record call starts and stops, so its effect depends on
 * the state the recorder is in.
 */
#include "core/LogCapture.h"
#include "model/ModelFixtures.h"
#include "model/sound/FakeAudioSystem.h"

#include "model/annotations/RZPDFAnnotationSound.h"
#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "model/sound/RecorderSettings.h"
#include "model/sound/SoundRecorderModel.h"
#include "platform/UserDefaults.h"

#include <QBPDFKit/annotations/QBPDFSound.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class SoundRecorder : public ::testing::Test
{
protected:
    // The sound a sound annotation gets from the recorder's file, as the sheet's OK gives it.
    std::shared_ptr<QBPDFSound> storedSound()
    {
        // Each call reads the recorder's current file into a new annotation on a new document, so
        // nothing is left over from an earlier case.
        const auto document = ModelFixtures::opened(ModelFixtures::pages(1));
        const auto annotation = RZPDFAnnotationSound::soundAt({10, 10}, document->pageAtIndex(0));
        EXPECT_TRUE(annotation->setSoundFromFile(recorder.recordedPath()));
        return annotation->sound();
    }

    // The order matters: the defaults file lies in the folder, and the recorder is built from the
    // devices and the defaults, so it must come last and be destroyed first.
    QTemporaryDir folder;
    UserDefaults defaults{folder.filePath(u"defaults.ini"_s)};
    FakeAudioSystem audio;
    SoundRecorderModel recorder{audio, defaults};
};

} // namespace

TEST(RecorderSettings, DefaultsAndTheirLimits)
{
    struct Case
    {
        QVariantMap stored;
        qint64 rate, bits, channels, storedBits;
    };
    // A setting of 24 bits is kept as it is, but the sound is stored with 16. The rates 0 and
    // 10,000,000 are out of range and give way to 44,100.
    const Case cases[] = {
        {{}, 44100, 16, 1, 16},
        {{{RecorderSettings::stereoKey, true}, {RecorderSettings::bitsPerChannelKey, 24}}, 44100, 24, 2, 16},
        {{{RecorderSettings::bitsPerChannelKey, 8}, {RecorderSettings::samplingRateKey, 8000}}, 8000, 8, 1, 8},
        {{{RecorderSettings::samplingRateKey, 0}}, 44100, 16, 1, 16},
        {{{RecorderSettings::samplingRateKey, 10000000}}, 44100, 16, 1, 16},
    };
    for (const Case &c : cases) {
        // A new folder for each case keeps its values out of the next one.
        QTemporaryDir folder;
        UserDefaults defaults(folder.filePath(u"d.ini"_s));
        for (auto it = c.stored.begin(); it != c.stored.end(); ++it)
            defaults.setObject(it.key(), it.value());
        const RecorderSettings settings = RecorderSettings::fromDefaults(defaults);
        EXPECT_EQ(settings.sampleRate, c.rate);
        EXPECT_EQ(settings.bitsPerChannel, c.bits);
        EXPECT_EQ(settings.channels, c.channels);
        EXPECT_EQ(settings.storedBits(), c.storedBits);
    }
}

TEST(RecorderSettings, TheMeterShowsAQuarterOfThePeakOfChannelZero)
{
    EXPECT_DOUBLE_EQ(RecorderSettings::level(-20), -5);
    EXPECT_DOUBLE_EQ(RecorderSettings::level(0), 0);
    // A quarter of -500 would be -125, so the meter stops at its minimum instead.
    EXPECT_DOUBLE_EQ(RecorderSettings::level(-500), RecorderSettings::levelMinimum);
    const QList<qint16> stereo = {3277, -32767, -3277, 32767};
    // With two channels just the samples 0 and 2 count: 3277 of 32768 is a tenth, or -20 decibels.
    // Read as one channel, the same samples peak at 32767, close to 0.
    EXPECT_NEAR(RecorderSettings::peakDecibels(stereo.constData(), stereo.size(), 2), -20, 0.01);
    EXPECT_NEAR(RecorderSettings::peakDecibels(stereo.constData(), stereo.size(), 1), 0, 0.01);
    const QList<qint16> silence(10, 0);
    // A peak of zero has no finite logarithm, yet the meter must still come out at its minimum.
    EXPECT_EQ(RecorderSettings::level(RecorderSettings::peakDecibels(silence.constData(), 10, 1)),
              RecorderSettings::levelMinimum);
}

// A recording is made in the format of the defaults and lands in the annotation as recorded.
TEST_F(SoundRecorder, ARecordingIsWrittenAndStoredInTheAnnotation)
{
    struct Case
    {
        QVariantMap stored;
        int channels;
        qint64 bits;
        QList<qint16> heard;
        double level;
        QList<qint16> stored16;
    };
    // The stereo case peaks at 200 in channel 0: 200 of 32768 is about -44.29 decibels, and a
    // quarter of that is -11.07. In the eight-bit case -0x1234 is 0xEDCC as a 16-bit value, and
    // its top byte alone gives 0xED00, or -0x1300. The level there is still that of the full
    // sample 0x1234.
    const Case cases[] = {
        {{}, 1, 16, {1, -1, 12345, -32768, 32767}, 0, {1, -1, 12345, -32768, 32767}},
        {{{RecorderSettings::stereoKey, true}, {RecorderSettings::bitsPerChannelKey, 24}}, 2, 16, {100, -100, 200, -200},
         -11.07, {100, -100, 200, -200}},
        // Eight bits keep the top byte of each sample.
        {{{RecorderSettings::bitsPerChannelKey, 8}}, 1, 8, {0x1234, -0x1234}, -4.24, {0x1200, -0x1300}},
    };
    for (const Case &c : cases) {
        for (auto it = c.stored.begin(); it != c.stored.end(); ++it)
            defaults.setObject(it.key(), it.value());
        recorder.appear();
        // From the second case on there is a sound from the case before, and showing the sheet
        // again must drop it.
        EXPECT_FALSE(recorder.okEnabled());
        recorder.recordStop();
        ASSERT_EQ(recorder.state(), SoundRecorderModel::State::recording);
        EXPECT_EQ(audio.sampleRate, 44100);
        EXPECT_EQ(audio.channels, c.channels);
        EXPECT_FALSE(recorder.playEnabled());
        audio.hear(c.heard);
        recorder.updateLevel();
        // A quarter of the peak of channel 0, in decibels.
        EXPECT_NEAR(recorder.level(), c.level, 0.01);
        recorder.recordStop();
        EXPECT_EQ(recorder.state(), SoundRecorderModel::State::idle);
        EXPECT_EQ(recorder.level(), RecorderSettings::levelMinimum);
        ASSERT_TRUE(recorder.hasSound()) << qPrintable(recorder.message());
        EXPECT_TRUE(recorder.okEnabled());
        EXPECT_TRUE(recorder.recordedPath().endsWith(u".wav"_s));
        // The file sits in a folder of the recorder's own.
        EXPECT_EQ(QFileInfo(QFileInfo(recorder.recordedPath()).path()).permissions() & 0x0077, 0);
        const auto sound = storedSound();
        ASSERT_TRUE(sound);
        EXPECT_EQ(sound->sampleRate(), 44100);
        EXPECT_EQ(sound->numberOfChannels(), c.channels);
        EXPECT_EQ(sound->bitsPerSample(), c.bits);
        EXPECT_EQ(sound->linearSamples(), c.stored16);
        // The defaults last for the whole test, so the stereo setting of one case would otherwise
        // reach the next, which expects one channel.
        for (auto it = c.stored.begin(); it != c.stored.end(); ++it)
            defaults.removeObject(it.key());
    }
}

// Five seconds at 8,000 Hz, as the sheet counts them; the input stops with the recording.
TEST_F(SoundRecorder, TheElapsedTimeCountsWhatWasHeard)
{
    defaults.setObject(RecorderSettings::samplingRateKey, 8000);
    recorder.recordStop();
    // Each round hands over 8,000 samples of one channel, a second at this rate. The loop takes
    // hardly any real time, so the 5,000 milliseconds must come from the samples and not from a
    // clock.
    for (int second = 0; second < 5; ++second)
        audio.hear(QList<qint16>(8000, 0));
    EXPECT_EQ(recorder.elapsedMilliseconds(), 5000);
    recorder.recordStop();
    EXPECT_EQ(audio.calls, QStringList{u"input stopped"_s});
    EXPECT_EQ(recorder.elapsedMilliseconds(), 5000);
}

// At its limit a recording ends by itself and is kept.
TEST_F(SoundRecorder, ARecordingStopsByItselfAtItsLimit)
{
    const QList<qint16> piece(qsizetype(1) << 21, 1000);
    recorder.recordStop();
    // The count bounds the loop, so that it ends even if the recorder never stops, but only after
    // more than the limit was handed over.
    for (qint64 heard = 0; heard <= RecorderSettings::maxSamples && recorder.state() != SoundRecorderModel::State::idle;
         heard += piece.size())
        audio.hear(piece);
    EXPECT_EQ(recorder.state(), SoundRecorderModel::State::idle);
    EXPECT_TRUE(recorder.hasSound());
    EXPECT_EQ(recorder.elapsedMilliseconds(), RecorderSettings().maxMilliseconds());
    const qint64 written = QFileInfo(recorder.recordedPath()).size();
    // Two bytes for each sample up to the limit, plus less than 1,024 bytes of header: what the
    // last piece holds beyond the limit must not be written.
    EXPECT_GE(written, RecorderSettings::maxSamples * 2);
    EXPECT_LT(written, RecorderSettings::maxSamples * 2 + 1024);
}

// Failures leave no sound and say why; nothing plays before there is a sound.
TEST_F(SoundRecorder, FailuresLeaveNoSoundAndSayWhy)
{
    recorder.appear();
    recorder.playStop();
    EXPECT_TRUE(audio.calls.isEmpty());

    // Stopped before anything was heard.
    recorder.recordStop();
    recorder.recordStop();
    EXPECT_FALSE(recorder.hasSound());
    EXPECT_EQ(recorder.message(), u"Nothing was recorded."_s);

    // The device gives up.
    recorder.recordStop();
    // Some samples have arrived by the time the device fails, and they must not be kept as a
    // sound.
    audio.hear({1, 2, 3});
    audio.inputEvents.failed(u"The sound input stopped recording."_s);
    EXPECT_EQ(recorder.state(), SoundRecorderModel::State::idle);
    EXPECT_FALSE(recorder.hasSound());
    EXPECT_EQ(recorder.message(), u"The sound input stopped recording."_s);

    // No microphone: record is disabled, and said.
    audio.input = false;
    recorder.appear();
    EXPECT_FALSE(recorder.recordEnabled());
    EXPECT_EQ(recorder.message(), u"No sound input"_s);
    // Capturing starts after the panel was shown, so the line found below comes from the attempt
    // to record.
    LogCapture log;
    recorder.recordStop();
    EXPECT_EQ(recorder.state(), SoundRecorderModel::State::idle);
    EXPECT_TRUE(log.lines().contains(u"Error initializing recorder: No sound input"_s));
}

// A chosen file is the sound at once: it plays, and recording waits while it does.
TEST_F(SoundRecorder, AChosenFileIsTheSoundAtOnce)
{
    const QString chosen = folder.filePath(u"chosen.aiff"_s);
    // The bytes are big-endian samples, 0x0102 and 0x0304, and must come back unchanged through
    // the AIFF file.
    ASSERT_TRUE(QBPDFSound::soundWithData(QByteArray("\x01\x02\x03\x04", 4), 22050, 1, 16)->writeAudioFile(chosen));
    recorder.appear();
    recorder.chooseFile(chosen);
    EXPECT_TRUE(recorder.hasSound());
    EXPECT_EQ(recorder.fileName(), u"chosen.aiff"_s);
    // The chosen file is used where it lies, and its own rate of 22,050 goes to the device, not
    // the default of 44,100.
    EXPECT_EQ(recorder.recordedPath(), chosen);
    EXPECT_TRUE(recorder.playEnabled());
    recorder.playStop();
    EXPECT_EQ(recorder.state(), SoundRecorderModel::State::playing);
    EXPECT_EQ(audio.sampleRate, 22050);
    EXPECT_FALSE(recorder.recordEnabled());
    // The fake player never ends by itself, so the test sends the event that brings the recorder
    // back to idle and lets it record again.
    audio.playerEvents.finished();
    EXPECT_EQ(recorder.state(), SoundRecorderModel::State::idle);
    EXPECT_TRUE(recorder.recordEnabled());
    EXPECT_EQ(storedSound()->linearSamples(), (QList<qint16>{0x0102, 0x0304}));
}
