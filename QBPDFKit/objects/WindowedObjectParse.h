#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <functional>

namespace qbpdf {

// Parses an object of a file read on demand (support/FileBytes) after loading the bytes it
// spans: a window from its offset that grows until the object, and the stream data it owns,
// lie inside it with room to spare. The parser sees the file's bytes only up to the window's
// end (objects/ParseWindow); a parse that fails or reports damage over a partial window is run
// again over a larger one, up to the file's end, so that damaged files read as they always
// did. Bytes held in memory are parsed at once.
class WindowedObjectParse
{
public:
    static QBPDFObjectPtr parse(const QBPDFSharedBytes &data, quint64 offset, const std::function<QBPDFObjectPtr()> &parser);
    // Parses the object at `offset` of a file read on demand from a copy of its first `window`
    // bytes, read without loading them into the file's buffer: for a look at an object that is
    // dropped afterwards, whose bytes would otherwise stay resident. `parser` parses the copy
    // at the offset it is given (the copy keeps the byte before the object: the parser takes
    // offset 0 for a missing one), which `copy` keeps: the object holds it weakly, and reads its
    // entries from it. None, and nothing logged, when the bytes are not a file's, the object and
    // the room after it do not fit the copy, or the parse fails or meets damage: the caller then
    // parses the object with parse().
    static QBPDFObjectPtr parseCopy(const QBPDFSharedBytes &data, quint64 offset, qsizetype window, QBPDFSharedBytes &copy,
                                    const std::function<QBPDFObjectPtr(const QBPDFSharedBytes &copy, quint64 offset)> &parser);
};

}
