#pragma once

#include <QSemaphore>
#include <functional>

// The number of OCR helpers that may run at once: a helper takes a slot before it starts and
// gives exactly that one back when it has ended. Any thread.
class OcrHelperSlots
{
public:
    explicit OcrHelperSlots(int count) : m_semaphore(count) { }
    // Sized for this machine's processors.
    static OcrHelperSlots &shared();
    // All processors, but two fewer when there are more than two (1 → 1, 2 → 2, 3 → 1, 8 → 6).
    static int limitFor(int processors);

    // Waits for a free slot; false, holding none, once `cancelled` answers true.
    bool acquire(const std::function<bool()> &cancelled);
    void release() { m_semaphore.release(); }
    int available() const { return m_semaphore.available(); }

private:
    QSemaphore m_semaphore;
};
