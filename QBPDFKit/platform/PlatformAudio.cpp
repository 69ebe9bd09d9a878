/*
 * Forwards audio reading and writing to entry points of the audio module, each looked up on its
 * first call.
 */
#include "platform/PlatformAudio.h"

#include "platform/PlatformModule.h"

namespace qbpdf {

namespace {

void *audioEntry(const char *symbol)
{
    return platformModuleEntry(QStringLiteral(QBPDFKIT_AUDIO_FILE), symbol, QStringLiteral("audio module"));
}

}

std::optional<AudioClip> readAudioFile(const QString &path, qint64 maxSamples)
{
    // Initialised once, thread-safely, even to null: after a failed lookup every later read
    // returns nothing without trying again.
    static const auto read = reinterpret_cast<PlatformAudioRead>(audioEntry(kPlatformAudioReadSymbol));
    AudioClip clip;
    if (!read || !read(path, maxSamples, clip))
        return std::nullopt;
    return clip;
}

bool writeAudioFile(const QString &path, AudioFileFormat format, const AudioClip &clip)
{
    static const auto write = reinterpret_cast<PlatformAudioWrite>(audioEntry(kPlatformAudioWriteSymbol));
    return write && write(path, format, clip);
}

} // namespace qbpdf
