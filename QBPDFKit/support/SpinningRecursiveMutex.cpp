/*
 * Implements the lock as one atomic state word beside an owner token and a depth, which let the
 * holder lock again. lock() tries once, then spins through tryTake(), and at last sleeps on the
 * word. unlock() wakes a thread only when the word says one may be asleep.
 */
#include "support/SpinningRecursiveMutex.h"

#include <thread>

namespace qbpdf {

namespace {
// About a microsecond of spinning: longer than the lock is usually held.
constexpr int kSpinLimit = 256;

constexpr quint32 kFree = 0;
constexpr quint32 kHeld = 1;
constexpr quint32 kHeldWithSleepers = 2;

quintptr threadToken()
{
    // Each running thread has its own copy, so the address identifies it and is never 0.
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

bool SpinningRecursiveMutex::tryTake()
{
    quint32 expected = kFree;
    return m_state.load(std::memory_order_relaxed) == kFree
           && m_state.compare_exchange_weak(expected, kHeld, std::memory_order_acquire, std::memory_order_relaxed);
}

bool SpinningRecursiveMutex::try_lock()
{
    const quintptr self = threadToken();
    // Relaxed order is enough: only this thread stores its own token, so a match cannot be stale.
    if (m_owner.load(std::memory_order_relaxed) == self) {
        ++m_depth;
        return true;
    }
    if (!tryTake())
        return false;
    m_owner.store(self, std::memory_order_relaxed);
    m_depth = 1;
    return true;
}

void SpinningRecursiveMutex::lock()
{
    if (try_lock())
        return;
    bool taken = false;
    for (int spins = 0; !taken && spins < kSpinLimit; ++spins) {
        relax();
        taken = tryTake();
    }
    // Whoever takes it from here on may leave sleepers behind: the unlock then wakes one.
    if (!taken) {
        while (m_state.exchange(kHeldWithSleepers, std::memory_order_acquire) != kFree)
            m_state.wait(kHeldWithSleepers, std::memory_order_relaxed);
    }
    m_owner.store(threadToken(), std::memory_order_relaxed);
    m_depth = 1;
}

void SpinningRecursiveMutex::unlock()
{
    if (--m_depth > 0)
        return;
    // Cleared before the state is released; afterwards it could wipe out the next holder's token.
    m_owner.store(0, std::memory_order_relaxed);
    if (m_state.exchange(kFree, std::memory_order_release) == kHeldWithSleepers)
        m_state.notify_one();
}

}
