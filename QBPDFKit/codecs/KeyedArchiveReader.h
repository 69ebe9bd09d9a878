#pragma once

#include <QByteArray>
#include <QVariant>
#include <optional>

namespace qbpdf {

// Reads the dictionary at the root of a keyed archive (a binary or XML property list in the
// keyed archiver's layout) into Qt values: strings, booleans, qint64, double, QByteArray,
// QDateTime, QVariantList and QVariantMap. Values of classes it does not know, and the null
// object, are left out of their container. Any thread.
class KeyedArchiveReader
{
public:
    // None when the bytes are no keyed archive, its root is no dictionary, or its object graph
    // is damaged (a UID out of range, a cycle, nesting deeper than any archive of ours).
    static std::optional<QVariantMap> dictionaryFromData(const QByteArray &bytes);
    // Whether the bytes are an archive of the older typed-stream form, which is not read.
    static bool isTypedStream(const QByteArray &bytes);
};

} // namespace qbpdf
