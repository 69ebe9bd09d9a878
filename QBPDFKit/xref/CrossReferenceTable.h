#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace qbpdf {
// The text of one classic cross-reference section, collected while objects are written in
// ascending number order. Every entry is 20 bytes: it ends with the document's line end when
// that has two bytes, else with a space and the line end. One thread at a time.
class CrossReferenceTable
{
public:
    static constexpr quint32 kMaxObjectNumber = qbpdf::kMaxObjectNumber;

    enum class Layout {
        Full,   // from 0: the head entry, then the objects, short gaps filled with free entries
        Update, // subsections of the written objects only (an incremental update)
    };
    // A longer run of unused numbers starts a new subsection instead, so that one huge number
    // costs one entry, not one per number below it.
    static constexpr quint32 kMaxFilledGap = 64;

    // Trailer keys that describe a cross-reference section of a file, not the document: a
    // rewrite or an update writes its own.
    static const QStringList &sectionKeys();

    // `gapGeneration` is the generation of the free entries filling gaps in a full table.
    explicit CrossReferenceTable(const QByteArray &eol, quint32 gapGeneration = 0);

    // Adds the next object (numbers ascending). A `listed` NO writes a free entry for it.
    void addObject(quint32 number, quint32 generation, quint64 offset, bool listed = true);
    quint32 highestNumber() const { return m_entries.isEmpty() ? 0 : m_entries.last().number; }
    bool isEmpty() const { return m_entries.isEmpty(); }
    // "xref", the subsection lines and their entries.
    QByteArray text(Layout layout) const;

private:
    struct Entry
    {
        quint32 number;
        quint32 generation;
        quint64 offset;
        bool listed;
    };

    void appendEntry(QByteArray &text, const Entry &entry) const;
    void appendRow(QByteArray &text, quint64 offset, quint32 generation, char kind) const;

    QByteArray m_eol;
    QByteArray m_entryEnd;
    quint32 m_gapGeneration;
    QList<Entry> m_entries;
};
} // namespace qbpdf
