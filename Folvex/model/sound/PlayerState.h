#pragma once

#include <QString>
#include <functional>
#include <memory>

class AudioPlayer;
class AudioSystem;
class RZPDFAnnotationSound;

// The sound playback panel's state: plays, pauses and stops a sound annotation's sound on the
// computer's output. The player is made on the first play after the panel is shown and kept
// until it is shown again or goes away. A sound that cannot be played goes back to stopped,
// saying why. Main thread.
class PlayerState
{
public:
    enum State : quint8 { stopped = 0, paused = 1, playing = 2 };

    explicit PlayerState(AudioSystem &system);
    ~PlayerState();

    void setSoundAnnotation(const std::shared_ptr<RZPDFAnnotationSound> &annotation) { m_annotation = annotation; }
    std::shared_ptr<RZPDFAnnotationSound> soundAnnotation() const { return m_annotation; }

    // The panel was shown: stopped, without a player.
    void appear();
    // The panel goes away: playing ends.
    void disappear();
    // The play/pause button: pauses while playing, else plays.
    void playPause();
    // The stop button.
    void stop();
    void setPlayerState(State state);

    State playerState() const { return m_state; }
    bool hasPlayer() const { return m_player != nullptr; }
    // Play needs an output device.
    bool playEnabled() const;
    bool stopEnabled() const { return m_state != stopped; }
    // The play/pause button's picture: "soundPlay", "soundPause" or "soundPlayPause".
    QString imageName() const;
    // Why nothing plays: "No sound output" without a device, or the last failure; empty else.
    QString message() const { return m_message; }

    // Called after every change the panel shows.
    std::function<void()> changed;

private:
    void play();
    // Back to stopped, showing why.
    void fail(const QString &reason);
    void notify() const;

    AudioSystem &m_system;
    std::shared_ptr<RZPDFAnnotationSound> m_annotation;
    std::unique_ptr<AudioPlayer> m_player;
    State m_state = stopped;
    QString m_message;
};
