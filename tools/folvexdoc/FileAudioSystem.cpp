/*
 * Lets a sound file play the part of a microphone, and drives recordings and playback to their end
 * for commands that have no window. FileAudioSystem::record() starts the recorder, which is
 * expected to call startInput() on this same object; that hands over a FileInput and keeps a plain
 * pointer to it, through which record() then pushes the samples. recordFor() and playToEnd() push
 * nothing themselves: they run the event loop until the state changes or the time is up.
 */
#include "FileAudioSystem.h"

#include "model/sound/PlayerState.h"
#include "model/sound/SoundRecorderModel.h"

#include <QBPDFKit/annotations/QBPDFSound.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QList>

using namespace Qt::StringLiterals;

namespace {

// Delivers nothing by itself: samples flow only while deliver() is called, so the caller sets the
// pace. The position never passes the end of the samples.
class FileInput : public AudioInput
{
public:
    FileInput(QList<qint16> samples, Events events) : m_samples(std::move(samples)), m_events(std::move(events)) { }
    // Stopping moves the position to the end, which makes the next deliver() return false.
    void stop() override { m_position = m_samples.size(); }
    // Delivers the next piece; false at the end.
    bool deliver()
    {
        // The count is in samples of 2 bytes, so a full piece of 32768 is 64 KB. With 70000
        // samples the pieces are 32768, 32768 and 4464, and the fourth call returns false.
        const qsizetype count = std::min<qsizetype>(m_samples.size() - m_position, 32768);
        if (count <= 0)
            return false;
        // A view into m_samples without a copy, so the receiver must copy whatever it wants to
        // keep longer than this object.
        const QByteArrayView piece(reinterpret_cast<const char *>(m_samples.constData() + m_position),
                                   count * qsizetype(sizeof(qint16)));
        // Advanced before the callback, which may lead to stop(); adding the count afterwards
        // would push the position past the end that stop() had set.
        m_position += count;
        m_events.samples(piece);
        return true;
    }

private:
    QList<qint16> m_samples;
    Events m_events;
    // Counts samples and not bytes, over all channels together.
    qsizetype m_position = 0;
};

} // namespace

std::unique_ptr<AudioPlayer> FileAudioSystem::makePlayer(std::unique_ptr<PcmSource>, AudioPlayer::Events, QString &error)
{
    // Agrees with hasOutput(): a null pointer together with an error text is how a caller learns
    // that there is no player.
    error = u"No sound output"_s;
    return nullptr;
}

std::unique_ptr<AudioInput> FileAudioSystem::startInput(int sampleRate, int channels, AudioInput::Events events,
                                                        QString &error)
{
    const auto sound = QBPDFSound::soundFromFile(m_path);
    if (!sound) {
        error = u"The sound could not be read."_s;
        return nullptr;
    }
    // The recorder records in the format of its settings: the file must be in it.
    if (sound->sampleRate() != sampleRate || sound->numberOfChannels() != channels) {
        error = u"%1 is not %2 Hz with %3 channel(s)"_s.arg(m_path).arg(sampleRate).arg(channels);
        return nullptr;
    }
    auto input = std::make_unique<FileInput>(sound->linearSamples(), std::move(events));
    // Taken before ownership passes to the caller. The pointer does not keep the input alive, so
    // record() looks at the recorder's state before each use.
    m_input = input.get();
    return input;
}

void FileAudioSystem::record(SoundRecorderModel &recorder)
{
    // Forgets the input of an earlier recording, which may be gone by now; recordStop() is
    // expected to set a new one through startInput().
    m_input = nullptr;
    recorder.recordStop();
    // The input lives as long as the recording does.
    while (recorder.state() == SoundRecorderModel::State::recording && static_cast<FileInput *>(m_input)->deliver()) { }
    // recordStop() both starts and ends a recording. If the recorder has already ended by itself,
    // for instance at its limit, another call would start a new one, hence the test.
    if (recorder.state() == SoundRecorderModel::State::recording)
        recorder.recordStop();
}

void recordFor(SoundRecorderModel &recorder, qint64 milliseconds)
{
    recorder.recordStop();
    // Set after the start, so the time spent on starting does not count towards the recording.
    const QDeadlineTimer deadline(milliseconds);
    // Events must run here for the recording to move on. The state is looked at between rounds, so
    // a recorder that ends early also ends the wait.
    while (recorder.state() == SoundRecorderModel::State::recording && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (recorder.state() == SoundRecorderModel::State::recording)
        recorder.recordStop();
}

bool playToEnd(PlayerState &player, qint64 milliseconds)
{
    player.playPause();
    const QDeadlineTimer deadline(milliseconds);
    while (player.playerState() == PlayerState::playing && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // Read before disappear(), which may change the player. Reaching the deadline leaves the state
    // at playing and gives false, and a message marks a failure even though the player has
    // stopped.
    const bool ended = player.playerState() == PlayerState::stopped && player.message().isEmpty();
    player.disappear();
    return ended;
}
