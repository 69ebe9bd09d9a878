#pragma once

#include <QtGlobal>

#include <atomic>

namespace qbpdf {

// A recursive mutex for locks held for a few hash lookups at a time but taken very often from
// several threads at once (a document's object store while its pages are parsed in parallel): a
// thread that finds it taken spins briefly before it sleeps, where a plain mutex would put it to
// sleep and wake it through the kernel for every collision. Use it with std::lock_guard or
// std::unique_lock.
class SpinningRecursiveMutex
{
public:
    SpinningRecursiveMutex() = default;
    SpinningRecursiveMutex(const SpinningRecursiveMutex &) = delete;
    SpinningRecursiveMutex &operator=(const SpinningRecursiveMutex &) = delete;

    void lock();
    // Takes it when that needs no wait (always when this thread holds it already).
    bool try_lock();
    void unlock();

private:
    bool tryTake();

    // 0 free, 1 held, 2 held while a thread may be asleep waiting for it. Four bytes, so that a
    // waiter sleeps on the word itself and an unlock wakes one waiter, and only when there is one.
    std::atomic<quint32> m_state{0};
    std::atomic<quintptr> m_owner{0}; // the holder's thread token, 0 when free
    quint32 m_depth = 0;              // touched only by the holder
};

}
