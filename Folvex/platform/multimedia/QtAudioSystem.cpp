// The sound module: the computer's sound devices through Qt Multimedia.
#include "platform/AudioSystem.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QAudioOutput>
#include <QAudioSource>
#include <QCoreApplication>
#include <QIODevice>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// How long past its end a sound's player may linger, and the longest sound waited for (ms).
constexpr int kGrace = 10'000;
constexpr qint64 kLongestWait = 600'000;

// Playing and recording both use 16-bit signed samples, so a PcmSource has to deliver its bytes in
// that layout.
QAudioFormat formatOf(int sampleRate, int channels)
{
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(channels);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

// The sink pulls the samples through a device, piece by piece.
class PcmSourceDevice : public QIODevice
{
public:
    explicit PcmSourceDevice(std::unique_ptr<PcmSource> source) : m_source(std::move(source))
    {
        // Unbuffered, so that QIODevice reads nothing ahead: the source's position is what the
        // sink has taken, and a rewind leaves no old samples behind.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    PcmSource &source() { return *m_source; }
    bool isSequential() const override { return true; }
    bool atEnd() const override { return m_source->atEnd(); }
    // Not a measure of what is left: it is a fixed 65536 bytes until the source ends, then 0,
    // which only tells the reader whether asking is worthwhile.
    qint64 bytesAvailable() const override { return m_source->atEnd() ? 0 : qint64(1) << 16; }

protected:
    qint64 readData(char *data, qint64 maxBytes) override { return m_source->read(data, maxBytes); }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    std::unique_ptr<PcmSource> m_source;
};

// Delivers an event after the device's signal has returned, through the application, so that
// the receiver may destroy the player or recording; nothing arrives once `alive` is gone.
void post(const std::shared_ptr<int> &alive, std::function<void()> call)
{
    // The queued call runs from the application object's event loop. The closures carry a raw
    // `this`, so the weak pointer is tested first; holding `alive` strongly here would defeat that
    // test.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [alive = std::weak_ptr<int>(alive), call = std::move(call)] {
            if (alive.lock())
                call();
        },
        Qt::QueuedConnection);
}

// Plays one PcmSource on one device. The sink's state drives everything: changed() turns its
// transitions into the finished and failed events, while m_stopping hides the transitions that the
// player causes itself by stopping.
class QtAudioPlayer : public AudioPlayer
{
public:
    QtAudioPlayer(std::unique_ptr<PcmSource> source, const QAudioDevice &device, Events events)
        : m_device(std::move(source)), m_events(std::move(events))
    {
        const QAudioFormat format = formatOf(m_device.source().sampleRate(), m_device.source().channels());
        m_sink = std::make_unique<QAudioSink>(device, format);
        QObject::connect(m_sink.get(), &QAudioSink::stateChanged, m_sink.get(), [this](QAudio::State state) { changed(state); });
    }
    ~QtAudioPlayer() override
    {
        // Set before the stop, so that a state change it emits is ignored by changed() in a
        // half-destroyed player.
        m_stopping = true;
        m_sink->stop();
    }
    void play() override
    {
        // A suspended sink still holds its place in the sound and must be resumed; starting it
        // anew is for a stopped one. In the active and idle states the call does nothing.
        if (m_sink->state() == QAudio::SuspendedState) {
            m_sink->resume();
            return;
        }
        if (m_sink->state() == QAudio::StoppedState)
            m_sink->start(&m_device);
    }
    void pause() override
    {
        if (m_sink->state() == QAudio::ActiveState)
            m_sink->suspend();
    }
    // Stops without reporting an event and rewinds the source, so the next play() starts from the
    // beginning. The flag is cleared again because, unlike in the destructor, the player stays
    // usable.
    void stop() override
    {
        m_stopping = true;
        m_sink->stop();
        m_stopping = false;
        m_device.source().rewind();
    }

private:
    void changed(QAudio::State state)
    {
        if (m_stopping)
            return;
        // A sink also goes idle when it merely runs short of data, so idle counts as the end only
        // once the source is exhausted. The sink is stopped and rewound before the event is
        // posted, so the receiver may call play() again at once.
        if (state == QAudio::IdleState && m_device.atEnd()) {
            stop();
            post(m_alive, [this] { m_events.finished(); });
        } else if (state == QAudio::StoppedState && m_sink->error() != QAudio::NoError) {
            // The sink has already stopped by itself here, so only the source needs to go back to
            // its start.
            m_device.source().rewind();
            post(m_alive, [this] { m_events.failed(u"The sound could not be played."_s); });
        }
    }

    // The order of the members matters: they are destroyed from the last to the first, so the sink
    // goes before the device it pulls from, and m_alive goes before both.
    PcmSourceDevice m_device;
    Events m_events;
    std::unique_ptr<QAudioSink> m_sink;
    bool m_stopping = false;
    std::shared_ptr<int> m_alive = std::make_shared<int>();
};

// Records from construction until stop(). Samples are copied out as they arrive and posted to the
// receiver. m_stopping is never cleared, so an input serves for one recording.
class QtAudioInput : public AudioInput
{
public:
    QtAudioInput(const QAudioDevice &device, const QAudioFormat &format, Events events)
        : m_events(std::move(events)), m_source(device, format)
    {
        QObject::connect(&m_source, &QAudioSource::stateChanged, &m_source, [this](QAudio::State state) {
            if (!m_stopping && state == QAudio::StoppedState && m_source.error() != QAudio::NoError)
                post(m_alive, [this] { m_events.failed(u"The sound input stopped recording."_s); });
        });
        // start() gives no device when recording cannot begin; started() then tells startInput(),
        // which drops the object. A failure posted meanwhile dies with m_alive, so the caller
        // hears of it once, through `error`.
        QIODevice *recorded = m_source.start();
        if (recorded)
            QObject::connect(recorded, &QIODevice::readyRead, recorded, [this, recorded] {
                const QByteArray samples = recorded->readAll();
                // The block is captured by value, since it is delivered only after this handler
                // has returned. Blocks already posted still arrive after stop(), as long as the
                // input itself exists.
                if (!samples.isEmpty())
                    post(m_alive, [this, samples] { m_events.samples(samples); });
            });
    }
    ~QtAudioInput() override { stop(); }
    bool started() const { return m_source.state() != QAudio::StoppedState; }
    void stop() override
    {
        m_stopping = true;
        m_source.stop();
    }

private:
    Events m_events;
    QAudioSource m_source;
    bool m_stopping = false;
    std::shared_ptr<int> m_alive = std::make_shared<int>();
};

class QtAudioSystem : public AudioSystem
{
public:
    bool hasOutput() const override { return !QMediaDevices::defaultAudioOutput().isNull(); }
    bool hasInput() const override { return !QMediaDevices::defaultAudioInput().isNull(); }

    std::unique_ptr<AudioPlayer> makePlayer(std::unique_ptr<PcmSource> source, AudioPlayer::Events events,
                                            QString &error) override
    {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull()) {
            error = u"No sound output"_s;
            return nullptr;
        }
        // Checked while the source is still held here, as its rate and channel count are needed;
        // on either refusal the source is destroyed with the parameter.
        if (!device.isFormatSupported(formatOf(source->sampleRate(), source->channels()))) {
            error = u"The sound output cannot play this sound."_s;
            return nullptr;
        }
        return std::make_unique<QtAudioPlayer>(std::move(source), device, std::move(events));
    }

    std::unique_ptr<AudioInput> startInput(int sampleRate, int channels, AudioInput::Events events,
                                           QString &error) override
    {
        const QAudioDevice device = QMediaDevices::defaultAudioInput();
        const QAudioFormat format = formatOf(sampleRate, channels);
        if (device.isNull()) {
            error = u"No sound input"_s;
            return nullptr;
        }
        if (!device.isFormatSupported(format)) {
            error = u"The sound input cannot record in this format."_s;
            return nullptr;
        }
        auto input = std::make_unique<QtAudioInput>(device, format, std::move(events));
        if (!input->started()) {
            error = u"The sound could not be recorded."_s;
            return nullptr;
        }
        return input;
    }

    void playFile(const QString &path) override
    {
        if (QMediaDevices::defaultAudioOutput().isNull())
            return;
        // The player and its output go together once the file has played or could not be.
        auto *player = new QMediaPlayer(QCoreApplication::instance());
        auto *output = new QAudioOutput(player);
        player->setAudioOutput(output);
        // Connected before the file is set, so that a status reported during loading is not
        // missed. Several of these handlers may fire for one sound; repeated deleteLater() calls
        // still delete the player once.
        QObject::connect(player, &QMediaPlayer::mediaStatusChanged, player, [player](QMediaPlayer::MediaStatus status) {
            if (status == QMediaPlayer::EndOfMedia || status == QMediaPlayer::InvalidMedia)
                player->deleteLater();
        });
        QObject::connect(player, &QMediaPlayer::errorOccurred, player, [player] { player->deleteLater(); });
        // A sound that stalls never reaches its end: the player goes a little after the sound
        // would have ended, or that long after the asking when its length never becomes known.
        auto *watchdog = new QTimer(player);
        watchdog->setSingleShot(true);
        QObject::connect(watchdog, &QTimer::timeout, player, &QObject::deleteLater);
        // Each new length restarts the timer: 3000 ms gives 13000, and a two-hour file is capped
        // to 610000. The cap is applied before the narrowing to int, which keeps the value in
        // range.
        QObject::connect(player, &QMediaPlayer::durationChanged, watchdog,
                         [watchdog](qint64 duration) { watchdog->start(int(std::min<qint64>(duration, kLongestWait)) + kGrace); });
        // Started before the file is set, so that a length learned while loading replaces this
        // shorter wait and not the reverse.
        watchdog->start(kGrace);
        player->setSource(QUrl::fromLocalFile(path));
        player->play();
    }
};

} // namespace

// C linkage keeps the symbol's name plain, so it can be found by name in a loaded module. The one
// system is made at the first call and stays owned by the module: callers must not delete it.
extern "C" Q_DECL_EXPORT AudioSystem *folvexAudioSystem()
{
    static QtAudioSystem system;
    return &system;
}
