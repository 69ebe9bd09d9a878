#include "support/SpinningRecursiveMutex.h"

#include <thread>

namespace qbpdf {

namespace {
// About a microsecond of spinning: longer than the lock is usually held.
constexpr int kSpinLimit = 256;

quintptr threadToken()
{
    thread_local char marker;
    return reinterpret_cast<quintptr>(&marker);
}

void relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}
}

void SpinningRecursiveMutex::lock()
{
    const quintptr self = threadToken();
    if (m_owner.load(std::memory_order_relaxed) == self) {
        ++m_depth;
        return;
    }
    for (int spins = 0;; ++spins) {
        quintptr holder = 0;
        if (m_owner.compare_exchange_weak(holder, self, std::memory_order_acquire, std::memory_order_relaxed)) {
            m_depth = 1;
            return;
        }
        if (holder == 0)
            continue;
        if (spins < kSpinLimit)
            relax();
        else
            m_owner.wait(holder, std::memory_order_relaxed);
    }
}

void SpinningRecursiveMutex::unlock()
{
    if (--m_depth > 0)
        return;
    m_owner.store(0, std::memory_order_release);
    m_owner.notify_one();
}

}
