#pragma once

#include "platform/PcmSource.h"

#include <QBPDFKit/annotations/QBPDFSoundSamples.h>

#include <memory>

// A sound's samples for a player, as 16-bit linear values, decoded piece by piece as the
// player asks for them, so a long sound never lies in memory whole. Each piece read sets the
// shared peak (decibels of channel 0), which the recorder's level meter shows while playing.
class SoundPcmSource : public PcmSource
{
public:
    explicit SoundPcmSource(const QBPDFSound &sound, std::shared_ptr<double> peakDecibels = nullptr);

    int sampleRate() const override { return m_sampleRate; }
    int channels() const override { return m_channels; }
    qint64 read(char *data, qint64 maxBytes) override;
    void rewind() override { m_samples.rewind(); }
    bool atEnd() const override { return m_samples.atEnd(); }

private:
    QBPDFSoundSamples m_samples;
    int m_sampleRate;
    int m_channels;
    std::shared_ptr<double> m_peakDecibels;
};
