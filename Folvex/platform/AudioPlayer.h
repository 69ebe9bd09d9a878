#pragma once

#include <QString>
#include <functional>

// One sound on the default output device, its samples pulled from a PcmSource. Main thread.
class AudioPlayer
{
public:
    // Called on the main thread; a player may be destroyed from within them.
    struct Events
    {
        // The last sample was played.
        std::function<void()> finished;
        // The device stopped playing, with why.
        std::function<void(const QString &reason)> failed;
    };

    virtual ~AudioPlayer() = default;
    // Starts from the current place, or resumes after pause.
    virtual void play() = 0;
    virtual void pause() = 0;
    // Ends playing and goes back to the start.
    virtual void stop() = 0;
};
