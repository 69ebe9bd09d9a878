#include "model/sound/SoundPcmSource.h"

#include "model/sound/RecorderSettings.h"

#include <QBPDFKit/annotations/QBPDFSound.h>

#include <algorithm>
#include <cstring>

SoundPcmSource::SoundPcmSource(const QBPDFSound &sound, std::shared_ptr<double> peakDecibels)
    : m_samples(sound.linearSamples()),
      m_sampleRate(int(sound.sampleRate())),
      m_channels(int(sound.numberOfChannels())),
      m_peakDecibels(std::move(peakDecibels))
{
    // Only whole frames are played.
    m_samples.resize(m_samples.size() - m_samples.size() % std::max(m_channels, 1));
}

qint64 SoundPcmSource::read(char *data, qint64 maxBytes)
{
    const qint64 frameBytes = qint64(sizeof(qint16)) * m_channels;
    const qsizetype count = qsizetype(std::min<qint64>(m_samples.size() - m_position, maxBytes / frameBytes * m_channels));
    if (count <= 0)
        return 0;
    const qint16 *piece = m_samples.constData() + m_position;
    std::memcpy(data, piece, size_t(count) * sizeof(qint16));
    m_position += count;
    if (m_peakDecibels)
        *m_peakDecibels = RecorderSettings::peakDecibels(piece, count, m_channels);
    return qint64(count) * qint64(sizeof(qint16));
}
