#include "core/LogCapture.h"
#include "model/ModelFixtures.h"
#include "model/sound/FakeAudioSystem.h"

#include "model/annotations/RZPDFAnnotationSound.h"
#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "model/sound/PlayerState.h"
#include "model/sound/SoundPcmSource.h"

#include <QBPDFKit/annotations/QBPDFAnnotationSound.h>
#include <QBPDFKit/annotations/QBPDFSound.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A page holding a new sound icon, and its panel's state over fake devices.
struct SoundPanel
{
    SoundPanel()
    {
        page->imprints();
        page->insertImprint(annotation);
        player.setSoundAnnotation(annotation);
    }
    void giveSound(const QByteArray &samples, qint64 rate, qint64 channels, qint64 bits)
    {
        annotation->pdfAnnotationSound()->setSound(QBPDFSound::soundWithData(samples, rate, channels, bits));
    }

    std::shared_ptr<RZPDFDocument> document = ModelFixtures::opened(ModelFixtures::pages(1));
    std::shared_ptr<RZPDFPage> page = document->pageAtIndex(0);
    std::shared_ptr<RZPDFAnnotationSound> annotation = RZPDFAnnotationSound::soundAt({100, 100}, page);
    FakeAudioSystem audio;
    PlayerState player{audio};
};

class SoundPlayback : public ::testing::Test, public SoundPanel
{
};

} // namespace

// Play, pause, resume and stop keep one player; only showing the panel again makes a new one.
TEST_F(SoundPlayback, ThePanelPlaysPausesResumesAndStops)
{
    giveSound(ModelFixtures::bigEndianSamples({1, -2, 300, -32768, 32767}), 8000, 1, 16);
    int changes = 0;
    player.changed = [&changes] { ++changes; };
    player.appear();
    EXPECT_EQ(player.playerState(), PlayerState::stopped);
    EXPECT_FALSE(player.stopEnabled());
    EXPECT_TRUE(player.playEnabled());
    EXPECT_EQ(player.imageName(), u"soundPlay"_s);

    player.playPause();
    EXPECT_EQ(player.playerState(), PlayerState::playing);
    EXPECT_EQ(player.imageName(), u"soundPause"_s);
    EXPECT_TRUE(player.stopEnabled());
    player.playPause();
    EXPECT_EQ(player.playerState(), PlayerState::paused);
    EXPECT_EQ(player.imageName(), u"soundPlayPause"_s);
    EXPECT_TRUE(player.stopEnabled());
    player.playPause();
    player.stop();
    EXPECT_EQ(player.playerState(), PlayerState::stopped);
    EXPECT_TRUE(player.hasPlayer());
    player.playPause();
    EXPECT_EQ(audio.calls, (QStringList{u"made"_s, u"play"_s, u"pause"_s, u"play"_s, u"stop"_s, u"play"_s}));

    // The sound's end stops it; the next panel makes a fresh player.
    audio.playerEvents.finished();
    EXPECT_EQ(player.playerState(), PlayerState::stopped);
    audio.calls.clear();
    player.appear();
    EXPECT_FALSE(player.hasPlayer());
    player.playPause();
    EXPECT_EQ(audio.calls, (QStringList{u"stop"_s, u"destroyed"_s, u"made"_s, u"play"_s}));
    EXPECT_GT(changes, 8);

    // Closing the panel while playing ends playback.
    player.disappear();
    EXPECT_EQ(audio.calls.last(), u"destroyed"_s);
    EXPECT_EQ(player.playerState(), PlayerState::stopped);
}

// The device gets the sound as native 16-bit samples of its own rate and channels, whatever the
// stream keeps, and only whole frames.
TEST_F(SoundPlayback, TheDeviceGetsLinearSamples)
{
    struct Case
    {
        QByteArray stream;
        qint64 channels;
        qint64 bits;
        QList<qint16> expected;
    };
    const Case cases[] = {
        {ModelFixtures::bigEndianSamples({5, -5, 1000, -1000}), 2, 16, {5, -5, 1000, -1000}},
        {QByteArray("\x00\x7f\x80\xff", 4), 1, 8, {0, 127 * 256, -128 * 256, -256}},
        // A stray sample without its second channel is not played.
        {ModelFixtures::bigEndianSamples({7, 8, 9}), 2, 16, {7, 8}},
    };
    for (const Case &c : cases) {
        giveSound(c.stream, 11025, c.channels, c.bits);
        player.appear();
        player.playPause();
        EXPECT_EQ(audio.sampleRate, 11025);
        EXPECT_EQ(audio.channels, c.channels);
        const QByteArray expected(reinterpret_cast<const char *>(c.expected.constData()),
                                  c.expected.size() * qsizetype(sizeof(qint16)));
        EXPECT_EQ(audio.played, expected) << c.bits;
    }
}

// A sound that cannot be played goes back to stopped, saying why, and never shows as playing.
TEST_F(SoundPlayback, ASoundThatCannotPlayStopsSayingWhy)
{
    struct Case
    {
        const char *name;
        std::function<void(SoundPanel &)> setUp;
        QString message;
        QString logged;
    };
    const Case cases[] = {
        {"no sound", [](SoundPanel &) {}, u"This sound annotation holds no sound."_s, {}},
        {"nine channels", [](SoundPanel &t) { t.giveSound(QByteArray(18, 0), 8000, 9, 8); },
         u"The sound could not be read."_s, {}},
        {"device refuses",
         [](SoundPanel &t) {
             t.giveSound(QByteArray(4, 0), 8000, 1, 16);
             t.audio.refusal = u"The sound output cannot play this sound."_s;
         },
         u"The sound output cannot play this sound."_s,
         u"Can't create audio player from annotation. Error: The sound output cannot play this sound."_s},
    };
    for (const Case &c : cases) {
        SoundPanel test;
        c.setUp(test);
        LogCapture log;
        test.player.appear();
        test.player.playPause();
        EXPECT_EQ(test.player.playerState(), PlayerState::stopped) << c.name;
        EXPECT_FALSE(test.player.stopEnabled()) << c.name;
        EXPECT_EQ(test.player.message(), c.message) << c.name;
        EXPECT_EQ(log.lines().contains(c.logged), !c.logged.isEmpty()) << c.name;
    }

    // The device failing while playing: stopped, logged and said.
    giveSound(QByteArray(4, 0), 8000, 1, 16);
    player.appear();
    player.playPause();
    LogCapture log;
    audio.playerEvents.failed(u"The sound could not be played."_s);
    EXPECT_EQ(player.playerState(), PlayerState::stopped);
    EXPECT_EQ(player.message(), u"The sound could not be played."_s);
    EXPECT_TRUE(log.lines().contains(u"Error on decoding audio from sound annotation. Error: The sound could not be played."_s));
}

// Without an output device play is disabled and the panel says so; nothing is attempted.
TEST_F(SoundPlayback, WithoutAnOutputThePanelSaysSo)
{
    giveSound(QByteArray(4, 0), 8000, 1, 16);
    audio.output = false;
    player.appear();
    EXPECT_FALSE(player.playEnabled());
    EXPECT_EQ(player.message(), u"No sound output"_s);
    player.playPause();
    EXPECT_EQ(player.playerState(), PlayerState::stopped);
    EXPECT_TRUE(audio.calls.isEmpty());
}

// The system's own devices answer at once, on a computer without any too.
TEST(AudioSystem, TheSystemsDevicesAnswerWithoutADevice)
{
    AudioSystem &system = AudioSystem::standard();
    if (system.hasOutput())
        GTEST_SKIP() << "this computer has a sound output";
    QString error;
    EXPECT_FALSE(system.makePlayer(std::make_unique<SoundPcmSource>(*QBPDFSound::soundWithData(QByteArray(4, 0), 8000, 1, 16)),
                                   {}, error));
    EXPECT_EQ(error, u"No sound output"_s);
}
