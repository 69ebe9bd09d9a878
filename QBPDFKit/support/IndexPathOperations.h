#pragma once

#include <QList>

namespace qbpdf {

// A path of indexes from the root of a tree down to one node.
using IndexPath = QList<qsizetype>;

// The path without its first index; empty when the path has fewer than two indexes.
inline IndexPath indexPathByRemovingFirstIndex(const IndexPath &path)
{
    return path.size() < 2 ? IndexPath() : path.sliced(1);
}

} // namespace qbpdf
