#pragma once

#include "xref/QBPDFCrossReferenceTable.h"

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <optional>

class QBPDFDataWriter;

namespace qbpdf {

// Where a string went in the output: the offset of its "<" and its length up to ">" included.
struct StringPlacement
{
    quint64 offset = 0;
    quint64 length = 0;
};

// Puts indirect objects into a sink one at a time and collects their cross-reference entries
// on the way. One string can be set aside to be written as it stands, never encrypted, with
// its place recorded: the contents of a signature, which is filled in after the write. One
// write, one thread.
class ObjectEmitter
{
public:
    ObjectEmitter(QBPDFDataWriter &sink, const QByteArray &eol);

    // The string under `key` of the object numbered `number`; where the entry `entryKey` of that
    // object (numbers only, a signature's byte range) goes is recorded too.
    void setPlainString(quint32 number, const QString &key, const QString &entryKey = {});
    // Appends the object (numbers ascending); an object of unknown type is listed as free.
    void append(const QBPDFObjectPtr &object);
    // Appends the cross-reference table; answers its offset.
    quint64 appendTable(QBPDFCrossReferenceTable::Layout layout);
    quint32 highestNumber() const { return m_table.highestNumber(); }
    std::optional<StringPlacement> placement() const { return m_placement; }
    // Offset and length of the recorded entry's value.
    std::optional<StringPlacement> entryPlacement() const { return m_entryPlacement; }

private:
    // The object with the set-aside string written plain in place of its encrypted form.
    QByteArray withPlainString(const QBPDFObjectPtr &object, quint64 offset);

    QBPDFDataWriter &m_sink;
    QBPDFCrossReferenceTable m_table;
    QByteArray m_buffer;
    quint32 m_plainNumber = 0;
    QString m_plainKey;
    QString m_entryKey;
    std::optional<StringPlacement> m_placement;
    std::optional<StringPlacement> m_entryPlacement;
};

}
