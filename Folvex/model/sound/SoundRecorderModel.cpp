/*
 * Runs a small state machine (idle, recording, playing) over an audio input and a player. Captured
 * samples gather in memory and are written to a file only when the recording ends; playback reads
 * the file at the recorded path, so a fresh recording and a chosen file take the same way. The
 * peak value is shared with the playing source: recording and playback both write it, and the
 * meter's timer turns it into the displayed level.
 */
#include "model/sound/SoundRecorderModel.h"

#include "model/sound/SoundPcmSource.h"
#include "platform/AudioSystem.h"
#include "platform/QBLogging.h"

#include <QBPDFKit/annotations/QBPDFSound.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Gives the texts a fixed translation context, as the model is not a QObject with a tr() of its
// own.
QString tr(const char *text)
{
    return QCoreApplication::translate("SoundRecorderModel", text);
}

const qint16 *samplesOf(const QByteArray &bytes)
{
    return reinterpret_cast<const qint16 *>(bytes.constData());
}

} // namespace

SoundRecorderModel::SoundRecorderModel(AudioSystem &system, UserDefaults &defaults)
    : m_system(system), m_defaults(defaults), m_settings(RecorderSettings::fromDefaults(defaults)),
      m_peakDecibels(std::make_shared<double>(-160))
{
}

SoundRecorderModel::~SoundRecorderModel() = default;

void SoundRecorderModel::appear()
{
    m_level = RecorderSettings::levelMinimum;
    m_hasSound = false;
    m_message = deviceMessage();
    notify();
}

bool SoundRecorderModel::recordEnabled() const
{
    // Stays true while recording, because the same control then stops it.
    return m_system.hasInput() && m_state != State::playing;
}

bool SoundRecorderModel::playEnabled() const
{
    return m_hasSound && m_system.hasOutput() && m_state != State::recording;
}

QString SoundRecorderModel::deviceMessage() const
{
    if (!m_system.hasInput())
        return tr("No sound input");
    return m_system.hasOutput() ? QString() : tr("No sound output");
}

qint64 SoundRecorderModel::elapsedMilliseconds() const
{
    // Samples of all channels are counted, so 88 200 of them in stereo at 44 100 Hz are 88 200 000
    // / 88 200 = 1000 ms.
    return qint64(m_samples.size() / qsizetype(sizeof(qint16))) * 1000 / (m_settings.sampleRate * m_settings.channels);
}

void SoundRecorderModel::recordStop()
{
    if (m_state == State::recording)
        finishRecording(true);
    else if (m_state == State::idle)
        startRecording();
    notify();
}

void SoundRecorderModel::startRecording()
{
    // Read anew for each recording and then left alone, since the elapsed time and the written
    // file must use the rate and channels the input was started with.
    m_settings = RecorderSettings::fromDefaults(m_defaults);
    if (!m_folder.isValid()) {
        m_message = tr("The sound could not be recorded.");
        return;
    }
    AudioInput::Events events;
    events.samples = [this](QByteArrayView samples) { takeSamples(samples); };
    events.failed = [this](const QString &reason) {
        finishRecording(false, reason);
        notify();
    };
    QString error;
    m_input = m_system.startInput(int(m_settings.sampleRate), int(m_settings.channels), std::move(events), error);
    if (!m_input) {
        QBLogging::write(u"Error initializing recorder: %1"_s.arg(error));
        m_message = error;
        return;
    }
    // Reached only once the input exists, so a failed start leaves the previous path, file name
    // and samples in place. The new UUID gives each recording a file of its own.
    m_recordedPath = QDir(m_folder.path()).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + u".wav"_s);
    m_fileName.clear();
    m_samples.clear();
    m_message.clear();
    m_state = State::recording;
}

void SoundRecorderModel::takeSamples(QByteArrayView samples)
{
    // Samples that arrive before the state is set or after the recording has ended are dropped.
    if (m_state != State::recording)
        return;
    // 32 × 2^20 samples of 2 bytes are 67 108 864 bytes, all channels together. The piece is cut
    // to the room left, so the buffer never passes the limit.
    const qsizetype limit = qsizetype(RecorderSettings::maxSamples * qint64(sizeof(qint16)));
    const QByteArrayView taken = samples.first(std::min(samples.size(), limit - m_samples.size()));
    m_samples.append(taken);
    *m_peakDecibels = RecorderSettings::peakDecibels(reinterpret_cast<const qint16 *>(taken.data()),
                                                     taken.size() / qsizetype(sizeof(qint16)), m_settings.channels);
    // A recording that reached its limit ends by itself, kept.
    if (m_samples.size() >= limit) {
        finishRecording(true);
        notify();
    }
}

void SoundRecorderModel::finishRecording(bool successfully, const QString &reason)
{
    if (m_input)
        m_input->stop();
    m_input.reset();
    m_state = State::idle;
    m_level = RecorderSettings::levelMinimum;
    // A failed recording is not written at all, and the sheet then has no sound. A given reason
    // replaces the message afterwards.
    m_hasSound = successfully && writeRecording();
    if (!reason.isEmpty())
        m_message = reason;
}

bool SoundRecorderModel::writeRecording()
{
    if (m_samples.isEmpty()) {
        m_message = tr("Nothing was recorded.");
        return false;
    }
    // The engine writes the file: big-endian samples, 8-bit recordings as their top bytes.
    const bool eightBit = m_settings.storedBits() == 8;
    const qint16 *samples = samplesOf(m_samples);
    // Whole frames only.
    const qsizetype count = m_samples.size() / qsizetype(sizeof(qint16)) / m_settings.channels * m_settings.channels;
    QByteArray bigEndian;
    bigEndian.reserve(eightBit ? count : count * 2);
    // The high byte goes first whatever the machine's byte order: 0x1234 becomes 12 34 at 16 bits
    // and 12 alone at 8 bits.
    for (qsizetype i = 0; i < count; ++i) {
        bigEndian.append(char(samples[i] >> 8));
        if (!eightBit)
            bigEndian.append(char(samples[i] & 0xFF));
    }
    const auto sound = QBPDFSound::soundWithData(bigEndian, m_settings.sampleRate, m_settings.channels,
                                                 m_settings.storedBits());
    if (!sound || !sound->writeAudioFile(m_recordedPath)) {
        m_message = tr("The recording could not be written.");
        return false;
    }
    return true;
}

void SoundRecorderModel::playStop()
{
    if (!m_hasSound)
        return;
    // While recording neither branch runs, even if an earlier sound is still flagged as present.
    if (m_player)
        stopPlaying();
    else if (m_state == State::idle)
        startPlaying();
    notify();
}

void SoundRecorderModel::startPlaying()
{
    const auto sound = QBPDFSound::soundFromFile(m_recordedPath);
    if (!sound) {
        QBLogging::write(u"ERROR: Couldn't read %1"_s.arg(m_recordedPath));
        m_message = tr("The sound could not be read.");
        return;
    }
    AudioPlayer::Events events;
    events.finished = [this] {
        stopPlaying();
        notify();
    };
    events.failed = [this](const QString &reason) {
        stopPlaying();
        m_message = reason;
        notify();
    };
    QString error;
    m_player = m_system.makePlayer(std::make_unique<SoundPcmSource>(*sound, m_peakDecibels), std::move(events), error);
    if (!m_player) {
        QBLogging::write(u"ERROR: %1"_s.arg(error));
        m_message = error;
        return;
    }
    // Set before play(), so that a finish or failure reported from then on ends in idle and is not
    // overwritten here.
    m_state = State::playing;
    m_player->play();
}

void SoundRecorderModel::stopPlaying()
{
    m_player.reset();
    m_state = State::idle;
    m_level = RecorderSettings::levelMinimum;
}

void SoundRecorderModel::chooseFile(const QString &path)
{
    // Ignored unless idle, as the path belongs to the sound in use. The file is not opened here:
    // one that cannot be read shows its error only when played.
    if (path.isEmpty() || m_state != State::idle)
        return;
    m_recordedPath = path;
    m_fileName = QFileInfo(path).fileName();
    m_hasSound = true;
    m_message = m_system.hasOutput() ? QString() : tr("No sound output");
    notify();
}

void SoundRecorderModel::updateLevel()
{
    // The shared peak keeps its last value after stopping, so reading it when idle would lift the
    // meter off its minimum again.
    if (m_state == State::idle)
        return;
    m_level = RecorderSettings::level(*m_peakDecibels);
    notify();
}

void SoundRecorderModel::notify() const
{
    if (changed)
        changed();
}
