#pragma once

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

private:
    T &part() const
    {
        std::call_once(m_made, [this] { m_part = std::make_unique<T>(); });
        return *m_part;
    }

    mutable std::once_flag m_made;
    mutable std::unique_ptr<T> m_part;
};

} // namespace qbpdf
