#pragma once

#include <QBPDFKit/annotations/QBPDFSound.h>
#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QByteArray>
#include <memory>

// A sound's samples as 16-bit linear values, read piece by piece in order, the same values
// QBPDFSound::linearSamples gives whole. A stream that is plain or only Flate-compressed is
// inflated piece by piece as samples are asked for, so no more than a piece is held; other
// filters are decoded whole first. A stream cut short or damaged ends after the last sample
// that could be read. Keeps the sound's stream alive. One thread at a time.
class QBPDFKIT_EXPORT QBPDFSoundSamples
{
public:
    explicit QBPDFSoundSamples(const QBPDFSound &sound);
    ~QBPDFSoundSamples();
    QBPDFSoundSamples(const QBPDFSoundSamples &) = delete;
    QBPDFSoundSamples &operator=(const QBPDFSoundSamples &) = delete;

    // Copies up to `maxSamples` of the next samples into `samples`: as many as asked unless
    // the sound ends first; 0 at the end.
    qsizetype read(qint16 *samples, qsizetype maxSamples);
    // Back to the first sample.
    void rewind();
    // True once a read found the end.
    bool atEnd() const { return m_atEnd; }

private:
    class Bytes;
    QBPDFSoundEncoding m_encoding;
    qint64 m_bitsPerSample;
    std::unique_ptr<Bytes> m_bytes;
    // Bytes of a sample cut by a piece's end, kept for the next piece.
    QByteArray m_carry;
    QByteArray m_piece;
    bool m_atEnd = false;
};
