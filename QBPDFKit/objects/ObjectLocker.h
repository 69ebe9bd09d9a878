#pragma once

#include "objects/ObjectLock.h"

namespace qbpdf {
// Scoped holder; test it to learn whether the lock was taken.
class ObjectLocker
{
public:
    explicit ObjectLocker(const ObjectLock &lock) : m_lock(lock), m_locked(lock.lock()) {}
    explicit ObjectLocker(const ObjectLockRoom &room) : ObjectLocker(objectLock(room)) {}
    ~ObjectLocker()
    {
        if (m_locked)
            m_lock.unlock();
    }
    ObjectLocker(const ObjectLocker &) = delete;
    ObjectLocker &operator=(const ObjectLocker &) = delete;

    explicit operator bool() const { return m_locked; }

private:
    const ObjectLock &m_lock;
    bool m_locked;
};
} // namespace qbpdf
