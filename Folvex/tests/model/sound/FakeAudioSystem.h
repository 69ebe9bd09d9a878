#pragma once

#include "platform/AudioSystem.h"

#include <QByteArray>
#include <QStringList>

// A computer's sound devices as the tests want them: players and recordings that only record
// what is asked of them, and hand their events to the test.
class FakeAudioSystem : public AudioSystem
{
public:
    class Player : public AudioPlayer
    {
    public:
        explicit Player(FakeAudioSystem &system) : m_system(system) { }
        ~Player() override { m_system.calls.append(QStringLiteral("destroyed")); }
        void play() override { m_system.calls.append(QStringLiteral("play")); }
        void pause() override { m_system.calls.append(QStringLiteral("pause")); }
        void stop() override { m_system.calls.append(QStringLiteral("stop")); }

    private:
        FakeAudioSystem &m_system;
    };

    class Input : public AudioInput
    {
    public:
        explicit Input(FakeAudioSystem &system) : m_system(system) { }
        void stop() override { m_system.calls.append(QStringLiteral("input stopped")); }

    private:
        FakeAudioSystem &m_system;
    };

    bool hasOutput() const override { return output; }
    bool hasInput() const override { return input; }
    std::unique_ptr<AudioPlayer> makePlayer(std::unique_ptr<PcmSource> source, AudioPlayer::Events events,
                                            QString &error) override
    {
        if (!refusal.isEmpty() || !output) {
            error = output ? refusal : QStringLiteral("No sound output");
            return nullptr;
        }
        calls.append(QStringLiteral("made"));
        sampleRate = source->sampleRate();
        channels = source->channels();
        // What the device would pull, in pieces of 1,000 bytes.
        played.clear();
        char piece[1000];
        while (const qint64 read = source->read(piece, sizeof piece))
            played.append(piece, read);
        playerEvents = std::move(events);
        return std::make_unique<Player>(*this);
    }
    std::unique_ptr<AudioInput> startInput(int rate, int count, AudioInput::Events events, QString &error) override
    {
        if (!input) {
            error = QStringLiteral("No sound input");
            return nullptr;
        }
        sampleRate = rate;
        channels = count;
        inputEvents = std::move(events);
        return std::make_unique<Input>(*this);
    }
    // Hands the recording signed 16-bit samples.
    void hear(const QList<qint16> &samples)
    {
        inputEvents.samples(QByteArrayView(reinterpret_cast<const char *>(samples.constData()),
                                           samples.size() * qsizetype(sizeof(qint16))));
    }

    bool output = true;
    bool input = true;
    // Why a player cannot be made; empty when it can.
    QString refusal;
    QStringList calls;
    int sampleRate = 0;
    int channels = 0;
    QByteArray played;
    AudioPlayer::Events playerEvents;
    AudioInput::Events inputEvents;
};
