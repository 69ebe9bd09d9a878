#pragma once

#include <QBPDFKit/support/OpaqueMember.h>

#include <QtGlobal>
#include <atomic>
#include <type_traits>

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

// The room in which ObjectContainer and QBPDFObjectReference hold their lock: they are made by
// the million while a document opens, so the lock stays in place instead of behind a pointer.
using ObjectLockRoom = OpaqueMember<8, 4>;
static_assert(sizeof(ObjectLock) == 8 && alignof(ObjectLock) == 4, "ObjectLockRoom must fit ObjectLock");
static_assert(std::is_trivially_destructible_v<ObjectLock>, "rooms of object locks are never ended");

inline const ObjectLock &objectLock(const ObjectLockRoom &room)
{
    return room.as<ObjectLock>();
}
} // namespace qbpdf
