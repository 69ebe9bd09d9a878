/*
 * Collects written objects and prints them as a classic cross-reference section. A full table is a
 * single subsection from 0 in which each unused number gets a free entry, while an update has one
 * subsection per run of consecutive numbers. Both rely on entries added in ascending order.
 */
#include "xref/QBPDFCrossReferenceTable.h"

#include <cstdio>

QBPDFCrossReferenceTable::QBPDFCrossReferenceTable(const QByteArray &eol, quint32 gapGeneration)
    : m_eol(eol)
    , m_entryEnd(eol.size() == 2 ? eol : ' ' + eol)
    , m_gapGeneration(gapGeneration)
{
}

void QBPDFCrossReferenceTable::addObject(quint32 number, quint32 generation, quint64 offset, bool listed)
{
    m_entries.append({number, generation, offset, listed});
}

QByteArray QBPDFCrossReferenceTable::freeEntry(quint32 generation) const
{
    // The largest quint32 has ten digits, making 23 characters and the terminator: exactly 24.
    char text[24];
    std::snprintf(text, sizeof text, "0000000000 %05u f", generation);
    return text + m_entryEnd;
}

QByteArray QBPDFCrossReferenceTable::entryText(const Entry &entry) const
{
    if (!entry.listed)
        return freeEntry(65535);
    char text[32];
    std::snprintf(text, sizeof text, "%010llu %05u n", static_cast<unsigned long long>(entry.offset),
                  entry.generation % 100000);
    return text + m_entryEnd;
}

QByteArray QBPDFCrossReferenceTable::text(Layout layout) const
{
    QByteArray text = "xref" + m_eol;
    if (layout == Layout::Full) {
        // The count includes entry 0, so a highest number of 7 gives "0 8".
        const quint32 size = highestNumber() + 1;
        text.reserve(text.size() + qsizetype(size) * 20 + 16);
        text += "0 " + QByteArray::number(size) + m_eol + freeEntry(65535);
        quint32 next = 1;
        for (const Entry &entry : m_entries) {
            // With objects 1 and 4, free entries for 2 and 3 are written here, which keeps each
            // row's position equal to its object number.
            for (; next < entry.number; ++next)
                text += freeEntry(m_gapGeneration);
            text += entryText(entry);
            next = entry.number + 1;
        }
        return text;
    }
    for (qsizetype first = 0; first < m_entries.size();) {
        qsizetype last = first;
        // Objects 4, 5 and 9 give the lines "4 2" and "9 1".
        while (last + 1 < m_entries.size() && m_entries.at(last + 1).number == m_entries.at(last).number + 1)
            ++last;
        text += QByteArray::number(m_entries.at(first).number) + ' ' + QByteArray::number(last - first + 1) + m_eol;
        for (qsizetype i = first; i <= last; ++i)
            text += entryText(m_entries.at(i));
        first = last + 1;
    }
    return text;
}
