/*
 * Feeds a player 16-bit samples decoded from a sound on demand and, for each piece delivered,
 * leaves its peak in a value shared with the level meter.
 */
#include "model/sound/SoundPcmSource.h"

#include "model/sound/RecorderSettings.h"

#include <QBPDFKit/annotations/QBPDFSound.h>

#include <algorithm>

SoundPcmSource::SoundPcmSource(const QBPDFSound &sound, std::shared_ptr<double> peakDecibels)
    : m_samples(sound),
      m_sampleRate(int(sound.sampleRate())),
      m_channels(int(std::max<qint64>(sound.numberOfChannels(), 1))),
      m_peakDecibels(std::move(peakDecibels))
{
}

qint64 SoundPcmSource::read(char *data, qint64 maxBytes)
{
    const qint64 frameBytes = qint64(sizeof(qint16)) * m_channels;
    auto *piece = reinterpret_cast<qint16 *>(data);
    // Dividing first rounds down to whole frames: 10 bytes of stereo hold 2 frames, so 4 samples
    // are asked for.
    qsizetype count = m_samples.read(piece, qsizetype(maxBytes / frameBytes * m_channels));
    // Only whole frames are played: a frame cut by the sound's end is left out.
    count -= count % m_channels;
    if (count <= 0)
        return 0;
    if (m_peakDecibels)
        *m_peakDecibels = RecorderSettings::peakDecibels(piece, count, m_channels);
    return qint64(count) * qint64(sizeof(qint16));
}
