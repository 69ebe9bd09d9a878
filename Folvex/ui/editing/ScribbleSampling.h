#pragma once

// While a free-hand stroke is drawn every pointer movement counts: the window system's merging
// of movements that come faster than they are handled is off, so a quick stroke keeps all its
// points. Restores the setting as it found it. Main thread.
class ScribbleSampling
{
public:
    ScribbleSampling();
    ~ScribbleSampling();
    ScribbleSampling(const ScribbleSampling &) = delete;
    ScribbleSampling &operator=(const ScribbleSampling &) = delete;

private:
    bool m_compressed;
};
