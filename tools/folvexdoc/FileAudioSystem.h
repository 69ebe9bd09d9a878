#pragma once

#include "platform/AudioSystem.h"

class PlayerState;
class SoundRecorderModel;

// A computer whose microphone hears an audio file: the input delivers the file's samples in
// pieces of 64 KB, then ends. It has no output.
class FileAudioSystem : public AudioSystem
{
public:
    explicit FileAudioSystem(const QString &path) : m_path(path) { }

    bool hasOutput() const override { return false; }
    bool hasInput() const override { return true; }
    std::unique_ptr<AudioPlayer> makePlayer(std::unique_ptr<PcmSource> source, AudioPlayer::Events events,
                                            QString &error) override;
    std::unique_ptr<AudioInput> startInput(int sampleRate, int channels, AudioInput::Events events,
                                           QString &error) override;

    // Records the whole file, or what the recorder's limit takes of it.
    void record(SoundRecorderModel &recorder);

private:
    QString m_path;
    AudioInput *m_input = nullptr;
};

// Records from the microphone for `milliseconds`.
void recordFor(SoundRecorderModel &recorder, qint64 milliseconds);
// Plays until the sound ends or fails; true when it played to the end.
bool playToEnd(PlayerState &player, qint64 milliseconds);
