#pragma once

#include <atomic>
#include <memory>
#include <mutex>

namespace qbpdf {

// A part of an object that is made when first reached, so that the many objects that never
// reach it (the pages of a large document opened to be counted) pay one pointer and a flag for
// it. Safe to reach from several threads at once: the part is made exactly once.
template <typename T>
class LazyPart
{
public:
    LazyPart() = default;
    LazyPart(const LazyPart &) = delete;
    LazyPart &operator=(const LazyPart &) = delete;

    T *operator->() const { return &part(); }
    T &operator*() const { return part(); }

    // The part, made by `make` (answering a std::unique_ptr<T>) when first reached, for parts
    // made with arguments; reach such a part only this way.
    template <typename Make>
    T &part(const Make &make) const
    {
        std::call_once(m_made, [&] {
            m_part = make();
            m_ready.store(true, std::memory_order_release);
        });
        return *m_part;
    }
    // The part if it was made, else null; never makes it.
    T *ifMade() const { return m_ready.load(std::memory_order_acquire) ? m_part.get() : nullptr; }

private:
    T &part() const
    {
        return part([] { return std::make_unique<T>(); });
    }

    mutable std::once_flag m_made;
    mutable std::atomic<bool> m_ready{false};
    mutable std::unique_ptr<T> m_part;
};

} // namespace qbpdf
