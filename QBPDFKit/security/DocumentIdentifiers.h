#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace qbpdf {
// The file identifiers of a document (the trailer's ID strings) as the document answers them.
// Pure functions over the strings; any thread.
class DocumentIdentifiers
{
public:
    // The string that both places of a new ID array hold: the 16 bytes of a new random UUID.
    static QByteArray newIdentifier();
    // The ID string at index as upper-case hexadecimal of its first 16 bytes; the empty text
    // when there is no such string. Index 0 is the original, 1 the modified identifier.
    static QString documentID(const QList<QByteArray> &idStrings, quint8 index);
    // All bytes of the first ID string as upper-case hexadecimal; none without an ID.
    static std::optional<QString> permanentID(const QList<QByteArray> &idStrings);
};
} // namespace qbpdf
