#pragma once

#include "support/Nothing.h"

namespace qbpdf {

// Operations on maps (QMap, QHash, QVariantMap) shared by the engine and the application. Each
// returns a new map and leaves its argument alone.

// The map with `key` set to `object`, or without `key` when `object` is none.
template <typename Map>
Map dictionaryByAddingObject(const Map &map, const typename Map::key_type &key, const typename Map::mapped_type &object)
{
    Map changed = map;
    if (isNothing(object))
        changed.remove(key);
    else
        changed.insert(key, object);
    return changed;
}

template <typename Map>
Map dictionaryByRemovingObjectForKey(const Map &map, const typename Map::key_type &key)
{
    Map changed = map;
    changed.remove(key);
    return changed;
}

// True when some value of the map equals `value`.
template <typename Map>
bool containsValue(const Map &map, const typename Map::mapped_type &value)
{
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.value() == value)
            return true;
    }
    return false;
}

} // namespace qbpdf
