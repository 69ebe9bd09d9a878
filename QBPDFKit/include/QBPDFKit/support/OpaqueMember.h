#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>

namespace qbpdf {
// Room inside a public class for a member whose type only the engine knows, kept in place
// rather than behind a pointer where the class is made by the million. The engine makes, reaches
// and ends the member through its type, and each of these fails to compile unless the type has
// exactly this size and alignment. Not copyable, as such members are not.
template<std::size_t Size, std::size_t Alignment>
class OpaqueMember
{
public:
    OpaqueMember() = default;
    OpaqueMember(const OpaqueMember &) = delete;
    OpaqueMember &operator=(const OpaqueMember &) = delete;

    template<typename T, typename... Arguments>
    T &make(Arguments &&...arguments)
    {
        fits<T>();
        return *::new (static_cast<void *>(m_bytes)) T(std::forward<Arguments>(arguments)...);
    }
    template<typename T>
    T &as() const
    {
        fits<T>();
        return *std::launder(reinterpret_cast<T *>(m_bytes));
    }
    template<typename T>
    void end() const
    {
        std::destroy_at(&as<T>());
    }

private:
    template<typename T>
    static constexpr void fits()
    {
        static_assert(sizeof(T) == Size && alignof(T) == Alignment, "the room does not fit the member's type");
    }

    alignas(Alignment) mutable std::byte m_bytes[Size];
};
} // namespace qbpdf
