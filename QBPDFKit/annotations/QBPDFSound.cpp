/*
 * Reads, builds and exports PDF sound streams. A sound is its stream object plus the rate, channel
 * count, sample width and encoding parsed from it; sounds made from samples or from an audio file
 * get a new stream first and then pass through the same parsing. Exports expand the stored bytes
 * to 16-bit linear samples before an audio file is written. For encodings other than Raw,
 * audioData() goes through an AIFF copy on disk, whose path and folder are cached in the object,
 * even by const methods, until the copy is deleted or the sound is destroyed.
 */
#include <QBPDFKit/annotations/QBPDFSound.h>

#include "annotations/LinearSoundSamples.h"
#include "files/SafeFileOutput.h"
#include "platform/PlatformAudio.h"

#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include "support/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace {

// Larger audio files are refused rather than read into memory whole.
constexpr qint64 kMaxSamples = qint64(1) << 28;

// The same names are written to "E" and matched when it is read, so a change here affects both
// directions.
const char *encodingName(QBPDFSoundEncoding encoding)
{
    switch (encoding) {
    case QBPDFSoundEncoding::Signed:
        return "Signed";
    case QBPDFSoundEncoding::MuLaw:
        return "muLaw";
    case QBPDFSoundEncoding::ALaw:
        return "ALaw";
    case QBPDFSoundEncoding::Raw:
        break;
    }
    return "Raw";
}

// G.711 expansions to 16-bit linear samples.
qint16 linearFromMuLaw(quint8 byte)
{
    // The byte is stored inverted. The bias 0x84 is added before the segment shift and taken off
    // after it: 0xFF gives u = 0 and magnitude 132 - 132 = 0, while 0x00 gives u = 0xFF and (252
    // << 7) - 132 = 32124, negated by the sign bit.
    const int u = ~byte & 0xFF;
    const int magnitude = ((((u & 0x0F) << 3) + 0x84) << ((u & 0x70) >> 4)) - 0x84;
    return qint16((u & 0x80) ? -magnitude : magnitude);
}

qint16 linearFromALaw(quint8 byte)
{
    // The XOR undoes the inversion of every other bit. 0xD5 becomes 0x80, segment 0, and gives +8;
    // 0xAA becomes 0xFF, segment 7, and gives (240 + 264) << 6 = 32256. Unlike in μ-law, a set top
    // bit here means positive.
    const int a = byte ^ 0x55;
    const int segment = (a & 0x70) >> 4;
    int magnitude = (a & 0x0F) << 4;
    if (segment == 0)
        magnitude += 8;
    else
        magnitude = (magnitude + 0x108) << (segment - 1);
    return qint16((a & 0x80) ? magnitude : -magnitude);
}

// The suffix is compared without regard to case, and any other suffix, or none, selects WAV.
qbpdf::AudioFileFormat formatFor(const QString &path)
{
    const QString lower = path.toLower();
    if (lower.endsWith(u".au"_s))
        return qbpdf::AudioFileFormat::Au;
    if (lower.endsWith(u".aif"_s) || lower.endsWith(u".aiff"_s))
        return qbpdf::AudioFileFormat::Aiff;
    return qbpdf::AudioFileFormat::Wav;
}

}

QBPDFSoundEncoding QBPDFSoundEncodingFormatFromName(const QBPDFObjectPtr &name)
{
    // A missing entry or one that is not a name means Raw without a message; an unknown name also
    // means Raw but is logged.
    const QBPDFObjectPtr resolved = name ? name->resolvedObject() : nullptr;
    if (!resolved || resolved->objectType() != QBPDFObjectTypeName)
        return QBPDFSoundEncoding::Raw;
    const QString text = resolved->stringValue();
    for (const auto encoding : {QBPDFSoundEncoding::Raw, QBPDFSoundEncoding::Signed, QBPDFSoundEncoding::MuLaw,
                                QBPDFSoundEncoding::ALaw})
        if (text == QLatin1StringView(encodingName(encoding)))
            return encoding;
    qbpdf::logLine(u"WARNING: Unrecognzied Sound encoding format name: %1"_s.arg(text));
    return QBPDFSoundEncoding::Raw;
}

std::shared_ptr<QBPDFSound> QBPDFSound::soundWithXObject(const QBPDFObjectPtr &stream)
{
    const auto resolved = stream ? stream->asStream() : nullptr;
    // A real rate is as good as an integer one: files in the wild write "8000.0".
    const auto rate = resolved ? resolved->numberFor(u"R"_s) : std::nullopt;
    if (!rate || *rate <= 0) {
        qbpdf::logLine(u"ERROR: Sound object must include sample rate parameter (R)"_s);
        return nullptr;
    }
    std::shared_ptr<QBPDFSound> sound(new QBPDFSound);
    sound->m_xObject = resolved;
    sound->m_sampleRate = qint64(*rate);
    // Missing and out-of-range values get the same defaults: a "B" of 0 or 40 is read as 8 bits,
    // and a "C" of 0 as one channel.
    const qint64 bits = resolved->integerFor(u"B"_s).value_or(8);
    const qint64 channels = resolved->integerFor(u"C"_s).value_or(1);
    sound->m_bitsPerSample = bits > 0 && bits <= 32 ? bits : 8;
    sound->m_numberOfChannels = channels > 0 ? channels : 1;
    sound->m_encoding = QBPDFSoundEncodingFormatFromName(resolved->object(u"E"_s));
    return sound;
}

// The samples must already be in the byte layout that the encoding and width describe, since they
// are compressed as they come. Parsing the finished stream applies the checks of
// soundWithXObject(), so a sample rate of 0 gives a null result.
std::shared_ptr<QBPDFSound> QBPDFSound::soundWithData(const QByteArray &samples, qint64 sampleRate, qint64 channels,
                                                      qint64 bitsPerSample, QBPDFSoundEncoding encoding)
{
    const auto stream = QBPDFMakeStreamByDeflating(samples);
    stream->setObject(u"Type"_s, QBPDFMakeName(u"Sound"_s));
    stream->setObject(u"B"_s, QBPDFMakeInteger(bitsPerSample));
    stream->setObject(u"C"_s, QBPDFMakeInteger(channels));
    stream->setObject(u"R"_s, QBPDFMakeInteger(sampleRate));
    stream->setObject(u"E"_s, QBPDFMakeName(QString::fromLatin1(encodingName(encoding))));
    return soundWithXObject(stream);
}

std::shared_ptr<QBPDFSound> QBPDFSound::soundFromFile(const QString &path)
{
    const auto clip = qbpdf::readAudioFile(path, kMaxSamples);
    if (!clip) {
        qbpdf::logLine(u"Couldn't open audio file from %1"_s.arg(path));
        return nullptr;
    }
    QByteArray bytes;
    if (clip->kind != qbpdf::AudioSampleKind::Linear16) {
        // Eight-bit audio keeps its samples; "Raw" is PDF's unsigned form.
        const bool isUnsigned = clip->kind == qbpdf::AudioSampleKind::Unsigned8;
        // The eight-bit value sits in the high byte of each 16-bit sample. 16384 >> 8 is 64,
        // stored as 64 when signed and as 192 when unsigned; -32768 becomes -128, or 0 when
        // unsigned.
        for (const qint16 sample : clip->samples)
            bytes.append(char((sample >> 8) + (isUnsigned ? 128 : 0)));
        return soundWithData(bytes, clip->sampleRate, clip->channels, 8,
                             isUnsigned ? QBPDFSoundEncoding::Raw : QBPDFSoundEncoding::Signed);
    }
    // Everything else, μ-law and A-law decoded, becomes big-endian 16-bit samples.
    bytes.reserve(clip->samples.size() * 2);
    // High byte first, the order toLinearSamples() reads back: -2 is stored as FF FE.
    for (const qint16 sample : clip->samples) {
        bytes.append(char((sample >> 8) & 0xFF));
        bytes.append(char(sample & 0xFF));
    }
    return soundWithData(bytes, clip->sampleRate, clip->channels, 16, QBPDFSoundEncoding::Signed);
}

QBPDFSound::~QBPDFSound()
{
    // A URL handed out by AIFFURL() stops pointing to a file once the sound is gone.
    removeAIFFCopy();
}

// The stream's filters are undone but the sample encoding is not: μ-law bytes come back as μ-law
// bytes.
QByteArray QBPDFSound::sampleData() const
{
    return m_xObject ? m_xObject->decodedData()->data() : QByteArray();
}

QByteArray QBPDFSound::audioData() const
{
    // Raw sounds return bare samples without any header, while the others return the contents of a
    // whole AIFF file, so a caller must look at the encoding to know which it has.
    if (m_encoding == QBPDFSoundEncoding::Raw)
        return sampleData();
    QFile copy(AIFFURL().toLocalFile());
    // An empty file name means AIFFURL() could not make the copy and returned an empty URL.
    if (copy.fileName().isEmpty() || !copy.open(QIODevice::ReadOnly)) {
        qbpdf::logLine(u"Can't extract audio data"_s);
        return QByteArray();
    }
    return copy.readAll();
}

QUrl QBPDFSound::AIFFURL() const
{
    // The cached copy is reused while its folder still passes the private-folder test and the file
    // is there; otherwise it is dropped and written anew.
    if (!m_aiffPath.isEmpty() && qbpdf::SafeFileOutput::isPrivateFolder(m_aiffFolder) && QFileInfo(m_aiffPath).isFile())
        return QUrl::fromLocalFile(m_aiffPath);
    removeAIFFCopy();
    // A folder of our own, so that nobody else can put a file or a link at the copy's path.
    m_aiffFolder = qbpdf::SafeFileOutput::makePrivateFolder();
    if (m_aiffFolder.isEmpty())
        return QUrl();
    m_aiffPath = QDir(m_aiffFolder).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
    // After a failed write the folder goes too and the cached path is cleared, so the next call
    // starts afresh.
    if (!writeAudioFile(m_aiffPath, qbpdf::AudioFileFormat::Aiff)) {
        removeAIFFCopy();
        return QUrl();
    }
    return QUrl::fromLocalFile(m_aiffPath);
}

void QBPDFSound::deleteAIFFData()
{
    removeAIFFCopy();
}

void QBPDFSound::removeAIFFCopy() const
{
    // The folder is tested again before anything is deleted, so a file in a folder that no longer
    // passes is left alone. The file goes first because rmdir() removes empty folders only. The
    // cached paths are forgotten either way.
    if (!m_aiffPath.isEmpty() && qbpdf::SafeFileOutput::isPrivateFolder(m_aiffFolder)) {
        QFile::remove(m_aiffPath);
        QDir().rmdir(m_aiffFolder);
    }
    m_aiffPath.clear();
    m_aiffFolder.clear();
}

QString QBPDFSound::description() const
{
    return u"<QBPDFSound %1> Sample Rate: %2 Channels: %3 BitsPerSample: %4 xObject: %5"_s.arg(
        QString::number(quintptr(this), 16), QString::number(m_sampleRate), QString::number(m_numberOfChannels),
        QString::number(m_bitsPerSample), m_xObject ? m_xObject->description() : u"(null)"_s);
}

QList<qint16> QBPDFSound::linearSamples() const
{
    const QByteArray data = sampleData();
    // Sized for whole samples, so an incomplete one at the end is dropped: 7 bytes at 16 bits give
    // 3 samples.
    QList<qint16> samples(data.size() / qbpdf::storedSampleWidth(m_encoding, m_bitsPerSample));
    samples.resize(qbpdf::toLinearSamples(m_encoding, m_bitsPerSample, data, samples.data()));
    return samples;
}

qsizetype qbpdf::storedSampleWidth(QBPDFSoundEncoding encoding, qint64 bitsPerSample)
{
    // The companded encodings take one byte per sample whatever the bit count says. Other widths
    // round up to whole bytes: 16 bits take 2 and 24 bits take 3.
    if (encoding == QBPDFSoundEncoding::MuLaw || encoding == QBPDFSoundEncoding::ALaw || bitsPerSample <= 8)
        return 1;
    return qsizetype((bitsPerSample + 7) / 8);
}

// The caller must provide room for data.size() / width samples; the return value is the number
// written.
qsizetype qbpdf::toLinearSamples(QBPDFSoundEncoding encoding, qint64 bitsPerSample, QByteArrayView data, qint16 *samples)
{
    const auto bytes = reinterpret_cast<const quint8 *>(data.data());
    const qsizetype width = storedSampleWidth(encoding, bitsPerSample);
    const qsizetype count = data.size() / width;
    const bool isUnsigned = encoding == QBPDFSoundEncoding::Raw;
    // One-byte samples are centred on zero and scaled by 256 to fill the 16-bit range: an unsigned
    // 192 becomes 64 * 256 = 16384, and an unsigned 0 becomes -32768.
    for (qsizetype i = 0; i < count; ++i) {
        const quint8 *sample = bytes + i * width;
        if (encoding == QBPDFSoundEncoding::MuLaw)
            samples[i] = linearFromMuLaw(*sample);
        else if (encoding == QBPDFSoundEncoding::ALaw)
            samples[i] = linearFromALaw(*sample);
        else if (width == 1)
            samples[i] = qint16((isUnsigned ? int(*sample) - 128 : int(qint8(*sample))) * 256);
        else {
            // Wider samples keep their two leading bytes, so a 24-bit sample loses its lowest
            // byte. Unsigned 0x8000 becomes 0, and signed 0xFFFE becomes -2.
            const int top = (sample[0] << 8) | sample[1];
            samples[i] = qint16(isUnsigned ? top - 32768 : qint16(quint16(top)));
        }
    }
    return count;
}

bool QBPDFSound::writeAudioFile(const QString &path) const
{
    return writeAudioFile(path, formatFor(path));
}

bool QBPDFSound::writeAudioFile(const QString &path, qbpdf::AudioFileFormat format) const
{
    // Eight-bit linear audio can be written as signed bytes because linearSamples() has already
    // centred it. μ-law and A-law also store 8 bits but expand to a 16-bit range, so they are
    // written as 16-bit samples.
    const bool eightBit = m_bitsPerSample == 8 && m_encoding != QBPDFSoundEncoding::MuLaw
                          && m_encoding != QBPDFSoundEncoding::ALaw;
    qbpdf::AudioClip clip;
    clip.sampleRate = int(m_sampleRate);
    clip.channels = int(m_numberOfChannels);
    clip.kind = eightBit ? qbpdf::AudioSampleKind::Signed8 : qbpdf::AudioSampleKind::Linear16;
    clip.samples = linearSamples();
    const bool written = qbpdf::writeAudioFile(path, format, clip);
    if (!written)
        qbpdf::logLine(u"Couldn't write audio file to %1"_s.arg(path));
    return written;
}
