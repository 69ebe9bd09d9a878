#pragma once

// Not for use outside the engine. It sits with the public headers only for the layout of
// ObjectContainer and QBPDFObjectReference, which hold one by value: they are made by the million
// while a document opens, so their lock stays inline instead of behind a pointer. The library
// does not export it and no public function takes or returns one; the engine takes it through
// ObjectLocker (objects/ObjectLocker.h).

#include <QtGlobal>
#include <atomic>

namespace qbpdf {
// A reentrant lock of one 64-bit word, so that millions of lazily parsed objects can each
// serialise their own parse or resolution without a mutex apiece.
//
// lock() answers false instead of waiting when waiting would close a cycle of threads that
// wait on each other's object locks (for example two streams whose Length entries point at
// each other, resolved from two threads at once). The caller then behaves as it does for a
// recursion on one thread. Any thread; never throws.
class ObjectLock
{
public:
    ObjectLock() = default;
    ObjectLock(const ObjectLock &) = delete;
    ObjectLock &operator=(const ObjectLock &) = delete;

    [[nodiscard]] bool lock() const;
    void unlock() const;
    // Whether the calling thread holds the lock (at any depth).
    bool isHeldByCurrentThread() const;
    // Whether the calling thread holds any object lock: work it hands to other threads and
    // waits for must not need one then, or the wait never ends.
    static bool anyHeldByCurrentThread();

private:
    static bool waitWouldCycle(quint32 self, quint32 holder);

    mutable std::atomic<quint32> m_owner{0}; // thread token of the holder, 0 when free
    mutable quint32 m_depth = 0;             // touched only by the holder
};
} // namespace qbpdf
