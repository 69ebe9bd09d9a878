/*
 * Walks the table once on construction, counting its entries and noting a cursor every m_chunkSize
 * entries, so that read() starts at a chunk without walking from the top. Both step through
 * settle(), so they agree on which entries count and row k is the same entry in each. read()
 * changes no member, which lets threads fill separate row ranges at once.
 */
#include "xref/ClassicRows.h"

#include <algorithm>
#include <limits>

namespace qbpdf {

ClassicRows::ClassicRows(QByteArrayView data, const QList<XrefScanner::Subsection> &subsections, qsizetype chunkSize)
    : m_data(data), m_subsections(subsections), m_chunkSize(std::max<qsizetype>(chunkSize, 1))
{
    Cursor cursor{0, 0, subsections.isEmpty() ? 0 : subsections.first().entryOffset};
    for (; settle(cursor); ++m_size) {
        if (m_size % m_chunkSize == 0)
            m_starts.push_back(cursor);
        cursor.position += XrefScanner::classicEntryLength(m_data, cursor.position);
        ++cursor.index;
    }
}

bool ClassicRows::settle(Cursor &cursor) const
{
    while (cursor.subsection < m_subsections.size()) {
        const XrefScanner::Subsection &subsection = m_subsections[cursor.subsection];
        // A number beyond 32 bits ends its subsection.
        if (cursor.index < subsection.count && cursor.position < m_data.size()
            && quint64(subsection.first) + cursor.index <= std::numeric_limits<quint32>::max())
            return true;
        if (++cursor.subsection < m_subsections.size())
            cursor = {cursor.subsection, 0, m_subsections[cursor.subsection].entryOffset};
    }
    return false;
}

void ClassicRows::read(qsizetype begin, qsizetype end, Row *rows) const
{
    // With chunks of 1000, a begin of 2000 takes m_starts[2]; 2500 would take the same cursor and
    // put entries in the wrong rows.
    Cursor cursor = m_starts[size_t(begin / m_chunkSize)];
    for (qsizetype k = begin; k < end && settle(cursor); ++k) {
        const XrefScanner::ClassicEntry entry = XrefScanner::readClassicEntry(m_data, cursor.position);
        // An in-use entry at offset 0 keeps its row with flag 0, so later rows do not shift.
        const bool namesObject = entry.flag == 'f' || (entry.flag == 'n' && entry.offset != 0);
        rows[k] = {entry.offset, m_subsections[cursor.subsection].first + cursor.index, entry.generation, namesObject ? entry.flag : '\0'};
        cursor.position += entry.length;
        ++cursor.index;
    }
}

}
