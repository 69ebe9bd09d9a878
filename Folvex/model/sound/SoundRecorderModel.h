#pragma once

#include "model/sound/RecorderSettings.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

class AudioInput;
class AudioPlayer;
class AudioSystem;
class UserDefaults;

// The sound recorder sheet's state: records from the computer's input into a WAV file of its
// own private folder, or takes a chosen audio file, and plays either back. The file at
// `recordedPath` is what the sheet's OK gives the sound annotation. Main thread.
class SoundRecorderModel
{
public:
    enum class State { idle, recording, playing };

    SoundRecorderModel(AudioSystem &system, UserDefaults &defaults);
    ~SoundRecorderModel();

    // The sheet was shown: no sound yet, the meter at its minimum.
    void appear();
    // Starts a recording, or stops the one under way and writes it.
    void recordStop();
    // Plays the recording or chosen file, or stops playing.
    void playStop();
    // An audio file the user chose: it is the sound from now on.
    void chooseFile(const QString &path);
    // The meter's timer, every 0.03 s while recording or playing.
    void updateLevel();

    State state() const { return m_state; }
    bool hasSound() const { return m_hasSound; }
    QString recordedPath() const { return m_recordedPath; }
    // The chosen file's name; empty for a recording.
    QString fileName() const { return m_fileName; }
    double level() const { return m_level; }
    // How long the recording under way or last made is.
    qint64 elapsedMilliseconds() const;
    // The settings of the current or last recording.
    const RecorderSettings &settings() const { return m_settings; }
    bool recordEnabled() const;
    bool playEnabled() const;
    bool okEnabled() const { return m_hasSound && m_state != State::recording; }
    // Why recording or playing is not possible, or the last failure; empty else.
    QString message() const { return m_message; }

    // Called after every change the sheet shows.
    std::function<void()> changed;

private:
    void startRecording();
    void takeSamples(QByteArrayView samples);
    // Ends the recording under way; writes it when it went well.
    void finishRecording(bool successfully, const QString &reason = {});
    bool writeRecording();
    void startPlaying();
    void stopPlaying();
    QString deviceMessage() const;
    void notify() const;

    AudioSystem &m_system;
    UserDefaults &m_defaults;
    QTemporaryDir m_folder;
    std::unique_ptr<AudioInput> m_input;
    std::unique_ptr<AudioPlayer> m_player;
    RecorderSettings m_settings;
    // The recording's samples, signed 16-bit in native order.
    QByteArray m_samples;
    std::shared_ptr<double> m_peakDecibels;
    State m_state = State::idle;
    bool m_hasSound = false;
    QString m_recordedPath;
    QString m_fileName;
    double m_level = RecorderSettings::levelMinimum;
    QString m_message;
};
