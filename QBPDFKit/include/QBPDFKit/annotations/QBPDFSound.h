#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <memory>

namespace qbpdf {
enum class AudioFileFormat;
}

// How a sound stream's samples are encoded ("E").
enum class QBPDFSoundEncoding : quint8 { Raw = 0, Signed = 1, MuLaw = 2, ALaw = 3 };

// The encoding named by "E": Raw for none; any other name is read as Raw with the log line
// "WARNING: Unrecognzied Sound encoding format name: NAME".
QBPDFKIT_EXPORT QBPDFSoundEncoding QBPDFSoundEncodingFormatFromName(const QBPDFObjectPtr &name);

// A sound stream: its samples are big-endian, unsigned ("Raw") or two's complement ("Signed")
// of "B" bits, or 8-bit μ-law or A-law, "C" channels interleaved at "R" samples per second.
// Audio files are read and written by the platform's audio module: 8-bit files keep their samples (unsigned
// as Raw, signed as Signed), every other format (16 and 24 bits, μ-law, A-law, floats) is
// imported as 16-bit signed samples. Exporting writes the samples as 16-bit (or 8-bit) linear
// audio, μ-law and A-law decoded. Main thread, like the annotation holding it.
class QBPDFKIT_EXPORT QBPDFSound
{
public:
    // Removes the temporary AIFF copy, if one was made.
    ~QBPDFSound();
    QBPDFSound(const QBPDFSound &) = delete;
    QBPDFSound &operator=(const QBPDFSound &) = delete;

    // None, with the log line "ERROR: Sound object must include sample rate parameter (R)",
    // without a numeric "R" (a real rate is truncated); "B" 8 and "C" 1 by default.
    static std::shared_ptr<QBPDFSound> soundWithXObject(const QBPDFObjectPtr &stream);
    // A new Flate-compressed sound stream of big-endian samples.
    static std::shared_ptr<QBPDFSound> soundWithData(const QByteArray &samples, qint64 sampleRate, qint64 channels,
                                                     qint64 bitsPerSample,
                                                     QBPDFSoundEncoding encoding = QBPDFSoundEncoding::Signed);
    // A sound of an audio file (WAV, AU, AIFF …); none, with the log line "Couldn't open audio
    // file from PATH", when it cannot be read.
    static std::shared_ptr<QBPDFSound> soundFromFile(const QString &path);

    qint64 bitsPerSample() const { return m_bitsPerSample; }
    qint64 numberOfChannels() const { return m_numberOfChannels; }
    qint64 sampleRate() const { return m_sampleRate; }
    QBPDFSoundEncoding encodingFormat() const { return m_encoding; }
    std::shared_ptr<QBPDFObjectStream> xObject() const { return m_xObject; }
    // Stores a new stream; the parameters read from the old one stay.
    void setXObject(const std::shared_ptr<QBPDFObjectStream> &stream) { m_xObject = stream; }

    // The stream's decoded sample bytes.
    QByteArray sampleData() const;
    // What a player takes: the samples themselves for a Raw sound, the bytes of the AIFF copy
    // (AIFFURL) for every other; empty, with the log line "Can't extract audio data", when
    // that copy cannot be made.
    QByteArray audioData() const;
    // A temporary AIFF copy of the sound (linear samples, μ-law and A-law decoded), made on
    // first use in a private folder of its own (mode 0700) under a fresh unique name, and made
    // again when it has gone. An empty URL, the copy forgotten, when it cannot be written.
    QUrl AIFFURL() const;
    // Removes the AIFF copy and forgets it; the next AIFFURL makes a new one.
    void deleteAIFFData();
    // One text for logs: rate, channels, sample size and stream.
    QString description() const;
    // The samples as 16-bit linear values, interleaved; samples of more than 16 bits keep their
    // top 16 bits, μ-law and A-law are decoded.
    QList<qint16> linearSamples() const;
    // Writes the sound as an audio file of the kind its name ends with (".wav", ".au", ".aif",
    // ".aiff"; WAV otherwise): 8-bit sounds as 8-bit samples, every other as 16-bit. False, and
    // the log line "Couldn't write audio file to PATH", when it fails.
    bool writeAudioFile(const QString &path) const;

private:
    QBPDFSound() = default;
    bool writeAudioFile(const QString &path, qbpdf::AudioFileFormat format) const;
    void removeAIFFCopy() const;

    std::shared_ptr<QBPDFObjectStream> m_xObject;
    qint64 m_bitsPerSample = 8;
    qint64 m_numberOfChannels = 1;
    qint64 m_sampleRate = 0;
    QBPDFSoundEncoding m_encoding = QBPDFSoundEncoding::Raw;
    // The private folder holding the AIFF copy, and the copy's path.
    mutable QString m_aiffFolder;
    mutable QString m_aiffPath;
};
