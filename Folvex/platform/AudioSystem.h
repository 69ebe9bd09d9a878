#pragma once

#include "platform/AudioInput.h"
#include "platform/AudioPlayer.h"
#include "platform/PcmSource.h"

#include <QString>
#include <memory>

// The computer's sound devices. The system's own stands on Qt Multimedia in a module of its own
// (platform/multimedia), loaded the first time sound is played or recorded: a program that never
// does never loads the sound libraries. Main thread.
class AudioSystem
{
public:
    // The module's entry point, `extern "C"`: its one system, alive as long as the process.
    static constexpr const char *entryName = "folvexAudioSystem";
    using Entry = AudioSystem *(*)();

    virtual ~AudioSystem() = default;
    virtual bool hasOutput() const = 0;
    virtual bool hasInput() const = 0;
    // A player on the default output, or none with the reason in `error`.
    virtual std::unique_ptr<AudioPlayer> makePlayer(std::unique_ptr<PcmSource> source, AudioPlayer::Events events,
                                                    QString &error) = 0;
    // A recording of `channels` channels at `sampleRate` from the default input, or none with the
    // reason in `error`.
    virtual std::unique_ptr<AudioInput> startInput(int sampleRate, int channels, AudioInput::Events events,
                                                   QString &error) = 0;
    // Plays a sound file (any format the system decodes) once on the default output, in the
    // background; nothing without an output or when the file cannot be played.
    virtual void playFile(const QString &path) { (void)path; }

    // The system's devices; without the module, a system without any (the reason logged once).
    static AudioSystem &standard();
};
