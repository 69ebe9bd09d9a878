#pragma once

#include "objects/SourceObject.h"
#include "xref/CrossReferenceTable.h"

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <memory>
#include <optional>

class QBPDFDataWriter;

namespace qbpdf {

// Where a string went in the output: the offset of its "<" and its length up to ">" included.
struct StringPlacement
{
    quint64 offset = 0;
    quint64 length = 0;
};

// A string written as it stands, never encrypted (a signature's contents), and a numbers-only
// entry of the same dictionary (its byte range), with where each went in the output. One record
// serves the whole save: the writer fills in the places as it writes.
struct PlainStringRecord
{
    std::shared_ptr<QBPDFObjectDictionary> holder;
    QString key;
    QString entryKey;
    std::optional<StringPlacement> placement;
    std::optional<StringPlacement> entryPlacement;
};

// Puts indirect objects into a sink one at a time and collects their cross-reference entries
// on the way. One string can be set aside to be written as it stands, never encrypted, with
// its place recorded: the contents of a signature, which is filled in after the write. One
// write, one thread.
class ObjectEmitter
{
public:
    ObjectEmitter(QBPDFDataWriter &sink, const QByteArray &eol);

    // The record's string, in its holder as numbered now, and its entry; their places are
    // written into the record, which must outlive the emitter's writes.
    void setPlainString(PlainStringRecord &record);
    // Appends the object (numbers ascending); an object of unknown type is listed as free.
    void append(const QBPDFObjectPtr &object);
    // The same for an object serialised already (its appendIndirectObject output); `listed`
    // false lists it as free.
    void append(quint32 number, quint32 generation, bool listed, QByteArrayView serialised);
    // Appends an object kept as its source text under that number (numbers ascending).
    void append(quint32 number, quint32 generation, const SourceObject &source);
    // Appends the cross-reference table; answers its offset.
    quint64 appendTable(CrossReferenceTable::Layout layout);
    quint32 highestNumber() const { return m_table.highestNumber(); }

private:
    // The object with the set-aside string written plain in place of its encrypted form.
    QByteArray withPlainString(const QBPDFObjectPtr &object, quint64 offset);

    QBPDFDataWriter &m_sink;
    QByteArray m_eol;
    CrossReferenceTable m_table;
    QByteArray m_buffer;
    PlainStringRecord *m_plain = nullptr;
    quint32 m_plainNumber = 0;
};

}
