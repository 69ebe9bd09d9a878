#include "services/ocr/OcrHelperSlots.h"

#include <QThread>

OcrHelperSlots &OcrHelperSlots::shared()
{
    static OcrHelperSlots helperSlots(limitFor(QThread::idealThreadCount()));
    return helperSlots;
}

int OcrHelperSlots::limitFor(int processors)
{
    return processors > 2 ? processors - 2 : std::max(1, processors);
}

bool OcrHelperSlots::acquire(const std::function<bool()> &cancelled)
{
    // Looks at the cancel flag between short waits, so a cancelled page never starts a helper.
    while (!m_semaphore.tryAcquire(1, 100)) {
        if (cancelled && cancelled())
            return false;
    }
    return true;
}
