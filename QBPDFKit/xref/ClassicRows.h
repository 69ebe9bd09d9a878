#pragma once

#include "xref/XrefScanner.h"

#include <QByteArrayView>
#include <QList>

#include <vector>

namespace qbpdf {

// The entries of a classic table's subsections, read a chunk at a time on any thread: where each
// chunk starts is found once, stepping over the entries by their length, and the entries
// themselves are read by whichever thread takes the chunk. Entries are read in order, as far as
// the data and the object numbers reach.
class ClassicRows
{
public:
    // One entry; `flag` is 0 for an entry that names no object (neither free nor in use at a
    // non-zero offset).
    struct Row
    {
        quint64 offset;
        quint32 number;
        quint32 generation;
        char flag;
    };

    ClassicRows(QByteArrayView data, const QList<XrefScanner::Subsection> &subsections, qsizetype chunkSize);

    // How many entries are read.
    qsizetype size() const { return m_size; }
    // Reads the entries from `begin` (a multiple of the chunk size) to `end` into rows[begin, end).
    void read(qsizetype begin, qsizetype end, Row *rows) const;

private:
    // An entry: its subsection, its index there and its position in the data.
    struct Cursor
    {
        qsizetype subsection = 0;
        quint32 index = 0;
        qsizetype position = 0;
    };

    // Moves the cursor to the first entry read at or after it; false when there is none.
    bool settle(Cursor &cursor) const;

    QByteArrayView m_data;
    QList<XrefScanner::Subsection> m_subsections;
    qsizetype m_chunkSize;
    // Where every chunk starts.
    std::vector<Cursor> m_starts;
    qsizetype m_size = 0;
};

}
