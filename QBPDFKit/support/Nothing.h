#pragma once

#include <QVariant>
#include <memory>
#include <optional>
#include <type_traits>

namespace qbpdf {

// Whether a value stands for "none": a null pointer, an empty optional or an invalid QVariant.
// Plain values (numbers, strings) are never none.
template <typename T>
bool isNothing(const T &value)
{
    if constexpr (std::is_same_v<T, QVariant>)
        return !value.isValid();
    else if constexpr (std::is_pointer_v<T> || std::is_null_pointer_v<T>)
        return value == nullptr;
    else if constexpr (requires { value.has_value(); })
        return !value.has_value();
    else if constexpr (requires { value.get(); value == nullptr; })
        return value == nullptr;
    else
        return false;
}

} // namespace qbpdf
