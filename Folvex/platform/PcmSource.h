#pragma once

#include <QtGlobal>

// Samples for a player, read piece by piece as the device asks for them: signed 16-bit,
// native byte order, interleaved by channel.
class PcmSource
{
public:
    virtual ~PcmSource() = default;
    virtual int sampleRate() const = 0;
    virtual int channels() const = 0;
    // Copies up to `maxBytes` of the next samples into `data`; 0 at the end.
    virtual qint64 read(char *data, qint64 maxBytes) = 0;
    // Back to the first sample.
    virtual void rewind() = 0;
    virtual bool atEnd() const = 0;
};
