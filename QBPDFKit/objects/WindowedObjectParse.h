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
};

}
