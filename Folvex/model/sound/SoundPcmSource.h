#pragma once

#include "platform/PcmSource.h"

#include <QList>
#include <memory>

class QBPDFSound;

// A sound's samples for a player, as 16-bit linear values. Each piece read sets the shared peak
// (decibels of channel 0), which the recorder's level meter shows while playing.
class SoundPcmSource : public PcmSource
{
public:
    explicit SoundPcmSource(const QBPDFSound &sound, std::shared_ptr<double> peakDecibels = nullptr);

    int sampleRate() const override { return m_sampleRate; }
    int channels() const override { return m_channels; }
    qint64 read(char *data, qint64 maxBytes) override;
    void rewind() override { m_position = 0; }
    bool atEnd() const override { return m_position >= m_samples.size(); }

private:
    QList<qint16> m_samples;
    int m_sampleRate;
    int m_channels;
    qsizetype m_position = 0;
    std::shared_ptr<double> m_peakDecibels;
};
