/*
 * Runs a sound panel as a small state machine over one audio player. Buttons and the player's
 * finished event go through setPlayerState, which records the state, drives the player and then
 * notifies the panel. The player is made on the first play and reused for resuming, until the
 * panel appears again or goes away.
 */
#include "model/sound/PlayerState.h"

#include "model/annotations/RZPDFAnnotationSound.h"
#include "model/sound/SoundPcmSource.h"
#include "platform/AudioSystem.h"
#include "platform/QBLogging.h"

#include <QBPDFKit/annotations/QBPDFSound.h>

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("PlayerState", text);
}

} // namespace

PlayerState::PlayerState(AudioSystem &system) : m_system(system) { }

PlayerState::~PlayerState() = default;

void PlayerState::appear()
{
    // Set before setPlayerState, whose notification already shows the message. The second
    // notification follows the player's removal.
    m_message = m_system.hasOutput() ? QString() : tr("No sound output");
    setPlayerState(stopped);
    m_player.reset();
    notify();
}

void PlayerState::disappear()
{
    m_player.reset();
    m_state = stopped;
    notify();
}

void PlayerState::playPause()
{
    setPlayerState(m_state == playing ? paused : playing);
}

void PlayerState::stop()
{
    setPlayerState(stopped);
}

void PlayerState::setPlayerState(State state)
{
    // Recorded before play(), because a failure there sets the state back to stopped; assigning it
    // afterwards would show a failed sound as playing.
    m_state = state;
    if (state == stopped && m_player)
        m_player->stop();
    else if (state == paused && m_player)
        m_player->pause();
    else if (state == playing)
        play();
    notify();
}

bool PlayerState::playEnabled() const
{
    return m_system.hasOutput();
}

QString PlayerState::imageName() const
{
    switch (m_state) {
    case playing:
        return u"soundPause"_s;
    case paused:
        return u"soundPlayPause"_s;
    case stopped:
        break;
    }
    return u"soundPlay"_s;
}

void PlayerState::play()
{
    // An existing player resumes or restarts without the sound being checked and opened again.
    if (m_player) {
        m_player->play();
        return;
    }
    const auto sound = m_annotation ? m_annotation->sound() : nullptr;
    if (!sound) {
        fail(tr("This sound annotation holds no sound."));
        return;
    }
    if (!RZPDFAnnotationSound::isPlayable(*sound)) {
        fail(tr("The sound could not be read."));
        return;
    }
    AudioPlayer::Events events;
    events.finished = [this] { setPlayerState(stopped); };
    // This event notifies by itself, whereas failures found directly in play() are reported by the
    // notification at the end of setPlayerState.
    events.failed = [this](const QString &reason) {
        QBLogging::write(u"Error on decoding audio from sound annotation. Error: %1"_s.arg(reason));
        fail(reason);
        notify();
    };
    QString error;
    m_player = m_system.makePlayer(std::make_unique<SoundPcmSource>(*sound), std::move(events), error);
    if (!m_player) {
        QBLogging::write(u"Can't create audio player from annotation. Error: %1"_s.arg(error));
        fail(error);
        return;
    }
    // Clears the reason of an earlier failure once a player exists.
    m_message.clear();
    m_player->play();
}

// The player is stopped but kept, and the caller must notify.
void PlayerState::fail(const QString &reason)
{
    m_state = stopped;
    m_message = reason;
    if (m_player)
        m_player->stop();
}

void PlayerState::notify() const
{
    if (changed)
        changed();
}
