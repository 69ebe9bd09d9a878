#pragma once

#include <QByteArrayView>
#include <QString>
#include <functional>

// A recording from the default input device, delivering signed 16-bit samples in native byte
// order, interleaved by channel. It records from creation until stopped or destroyed. Main thread.
class AudioInput
{
public:
    // Called on the main thread.
    struct Events
    {
        std::function<void(QByteArrayView samples)> samples;
        // The device stopped recording, with why.
        std::function<void(const QString &reason)> failed;
    };

    virtual ~AudioInput() = default;
    virtual void stop() = 0;
};
