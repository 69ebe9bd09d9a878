#pragma once

#include <QList>

// A path of indexes from the root of a tree down to one node.
using QBPDFIndexPath = QList<qsizetype>;

// The path without its first index; empty when the path has fewer than two indexes.
inline QBPDFIndexPath indexPathByRemovingFirstIndex(const QBPDFIndexPath &path)
{
    return path.size() < 2 ? QBPDFIndexPath() : path.sliced(1);
}
