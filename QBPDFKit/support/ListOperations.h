#pragma once

#include "support/Nothing.h"

#include <QList>
#include <functional>
#include <type_traits>

namespace qbpdf {

// Operations on ordered sequences shared by the engine and the application. Each returns a new
// list and leaves its argument alone.

// The elements for which the predicate answers true, in order.
template <typename T, typename Predicate>
QList<T> filter(const QList<T> &list, Predicate predicate)
{
    QList<T> kept;
    for (const T &element : list) {
        if (std::invoke(predicate, element))
            kept.push_back(element);
    }
    return kept;
}

// The function's result for each element, in order.
template <typename T, typename Function>
auto map(const QList<T> &list, Function function)
{
    QList<std::decay_t<std::invoke_result_t<Function, const T &>>> mapped;
    mapped.reserve(list.size());
    for (const T &element : list)
        mapped.push_back(std::invoke(function, element));
    return mapped;
}

// The list without every element equal to `object`; the list itself when `object` is none.
// Equality is the element type's own unless given (pass an equality of the pointed-to values
// to compare shared objects by content rather than identity).
template <typename T, typename Equal = std::equal_to<>>
QList<T> arrayByRemovingObject(const QList<T> &list, const T &object, Equal equal = {})
{
    if (isNothing(object))
        return list;
    return filter(list, [&](const T &element) { return !equal(element, object); });
}

} // namespace qbpdf
