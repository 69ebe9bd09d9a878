#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace qbpdf {

// Makes a table indexed by object number long enough to hold `number`: by half again at least,
// so that numbers met one after another do not grow it each time, but not past the room reserved
// for it while `number` fits there, since growing past it moves the whole table.
template<typename Slot>
void growToHold(std::vector<Slot> &table, size_t number)
{
    if (number < table.size())
        return;
    const size_t grown = std::max(number + 1, table.size() * 3 / 2);
    table.resize(number < table.capacity() ? std::min(grown, table.capacity()) : grown);
}

} // namespace qbpdf
