// The audio module: audio files through libsndfile.
#include "platform/PlatformAudio.h"

#include <QFile>
#include <sndfile.h>

namespace {

// Owns the libsndfile handle, so that every return path of the two functions below closes it; the
// handle is null after a failed open.
struct SoundFile
{
    SNDFILE *handle = nullptr;
    ~SoundFile()
    {
        if (handle)
            sf_close(handle);
    }
};

// Tells how the file stores its samples, not how the clip holds them: whatever is not 8-bit PCM,
// floating point included, is reported as Linear16.
qbpdf::AudioSampleKind kindOf(int format)
{
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_U8:
        return qbpdf::AudioSampleKind::Unsigned8;
    case SF_FORMAT_PCM_S8:
        return qbpdf::AudioSampleKind::Signed8;
    default:
        return qbpdf::AudioSampleKind::Linear16;
    }
}

int formatOf(qbpdf::AudioFileFormat format, qbpdf::AudioSampleKind kind)
{
    const int major = format == qbpdf::AudioFileFormat::Au     ? SF_FORMAT_AU
                      : format == qbpdf::AudioFileFormat::Aiff ? SF_FORMAT_AIFF
                                                               : SF_FORMAT_WAV;
    if (kind == qbpdf::AudioSampleKind::Linear16)
        return major | SF_FORMAT_PCM_16;
    // WAV's 8-bit samples are unsigned, the other kinds' signed.
    return major | (major == SF_FORMAT_WAV ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_S8);
}

}

extern "C" bool QBPDFKitAudioRead(const QString &path, qint64 maxSamples, qbpdf::AudioClip &clip)
{
    SF_INFO info{};
    SoundFile file{sf_open(QFile::encodeName(path).constData(), SFM_READ, &info)};
    // Counts samples over all channels, so 1000 stereo frames weigh 2000 against `maxSamples`.
    const sf_count_t count = info.frames * info.channels;
    if (!file.handle || info.channels <= 0 || info.samplerate <= 0 || count <= 0 || count > maxSamples)
        return false;
    clip.sampleRate = info.samplerate;
    clip.channels = info.channels;
    clip.kind = kindOf(info.format);
    clip.samples.resize(qsizetype(count));
    // libsndfile converts to 16-bit values whatever the file's encoding; the buffer must already
    // have its full size.
    const sf_count_t frames = sf_readf_short(file.handle, clip.samples.data(), info.frames);
    // Fewer frames may arrive than the header announced, so the clip is cut to those read.
    clip.samples.resize(qsizetype(frames * info.channels));
    return true;
}

extern "C" bool QBPDFKitAudioWrite(const QString &path, qbpdf::AudioFileFormat format, const qbpdf::AudioClip &clip)
{
    SF_INFO info{};
    info.samplerate = clip.sampleRate;
    info.channels = clip.channels;
    info.format = formatOf(format, clip.kind);
    // The channel test also protects the division below, and an unsupported format is refused
    // before opening for writing would truncate an existing file.
    if (clip.channels <= 0 || !sf_format_check(&info))
        return false;
    SoundFile file{sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info)};
    const sf_count_t frames = clip.samples.size() / clip.channels;
    return file.handle && sf_writef_short(file.handle, clip.samples.constData(), frames) == frames;
}
