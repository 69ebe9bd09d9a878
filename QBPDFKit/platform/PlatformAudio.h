#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace qbpdf {

// Audio files, read and written by the audio module (QBPDFKitAudio), loaded on first use.

// How a file stores its samples, as far as a sound keeps them: 8-bit files keep their
// samples, every other format (16 and 24 bits, μ-law, A-law, floats) is read as 16-bit.
enum class AudioSampleKind { Linear16, Unsigned8, Signed8 };

enum class AudioFileFormat { Wav, Aiff, Au };

struct AudioClip
{
    int sampleRate = 0;
    int channels = 0;
    AudioSampleKind kind = AudioSampleKind::Linear16;
    // Interleaved by channel; 8-bit samples stand in the top byte.
    QList<qint16> samples;
};

// The module's entry points. Reading refuses files of more than `maxSamples` samples rather
// than read them into memory whole. Writing stores 8-bit clips as the format's 8-bit samples
// (unsigned in WAV, signed otherwise), every other as 16-bit.
using PlatformAudioRead = bool (*)(const QString &path, qint64 maxSamples, AudioClip &clip);
using PlatformAudioWrite = bool (*)(const QString &path, AudioFileFormat format, const AudioClip &clip);
inline constexpr char kPlatformAudioReadSymbol[] = "QBPDFKitAudioRead";
inline constexpr char kPlatformAudioWriteSymbol[] = "QBPDFKitAudioWrite";

// The clip in the file at `path`; nothing when it cannot be read, holds no samples or more than
// `maxSamples`, or the module cannot be loaded.
std::optional<AudioClip> readAudioFile(const QString &path, qint64 maxSamples);
// False when the file cannot be written or the module cannot be loaded.
bool writeAudioFile(const QString &path, AudioFileFormat format, const AudioClip &clip);

} // namespace qbpdf
