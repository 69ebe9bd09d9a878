/*
 * Finds the sound system on first use and hands out the same one from then on. standard() asks
 * loadModule() for the module's system and falls back on a silent one, so callers get a usable
 * reference either way.
 */
#include "platform/AudioSystem.h"

#include "platform/PrivateModule.h"
#include "platform/QBLogging.h"

using namespace Qt::StringLiterals;

namespace {

// Without the sound module the computer has no sound devices.
class SilentAudioSystem : public AudioSystem
{
public:
    bool hasOutput() const override { return false; }
    bool hasInput() const override { return false; }
    std::unique_ptr<AudioPlayer> makePlayer(std::unique_ptr<PcmSource>, AudioPlayer::Events, QString &error) override
    {
        error = u"No sound output"_s;
        return nullptr;
    }
    std::unique_ptr<AudioInput> startInput(int, int, AudioInput::Events, QString &error) override
    {
        error = u"No sound input"_s;
        return nullptr;
    }
};

AudioSystem *loadModule()
{
    QString error;
    const auto entry = reinterpret_cast<AudioSystem::Entry>(
        PrivateModule::entry(PrivateModule::path(QStringLiteral(FOLVEX_AUDIO_FILE)), AudioSystem::entryName, error));
    // The pointer belongs to the module and must not be deleted here.
    AudioSystem *system = entry ? entry() : nullptr;
    if (!system)
        QBLogging::write(u"The sound module cannot be loaded: %1"_s.arg(error));
    return system;
}

} // namespace

AudioSystem &AudioSystem::standard()
{
    static SilentAudioSystem silent;
    // Initialised once per process, so a failed load is neither tried nor logged again.
    static AudioSystem *const loaded = loadModule();
    return loaded ? *loaded : silent;
}
