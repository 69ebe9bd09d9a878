#pragma once

#include <QtGlobal>

namespace qbpdf {
// Where the newest cross-reference section of a file puts one object in use: at an offset of
// the file, or at an index of an object stream.
struct CrossReferenceEntry
{
    quint32 number = 0;
    quint32 generation = 0;
    bool compressed = false;
    // In the file: offset of "N G obj". Compressed: the object stream and the index in it.
    quint64 offset = 0;
    quint32 objectStream = 0;
    quint32 index = 0;

    bool operator==(const CrossReferenceEntry &) const = default;
};
} // namespace qbpdf
