#include <QBPDFKit/xref/XrefView.h>

#include "support/NumberedTable.h"

bool qbpdf::XrefView::addInFile(quint32 number, quint32 generation, quint64 offset)
{
    return add(Entry{number, generation, false, offset, 0, 0});
}

bool qbpdf::XrefView::addCompressed(quint32 number, quint32 objectStream, quint32 index)
{
    return add(Entry{number, 0, true, 0, objectStream, index});
}

void qbpdf::XrefView::addFree(quint32 number, quint32 generation)
{
    if (number != 0 && !isDefined(number, generation))
        m_freed.insert(number);
}

void qbpdf::XrefView::reserve(quint32 count)
{
    if (count < kMaxCompactNumber)
        m_generationZero.reserve(count);
}

bool qbpdf::XrefView::isFreed(quint32 number) const
{
    return m_freed.count(number) != 0;
}

bool qbpdf::XrefView::isDefined(quint32 number, quint32 generation) const
{
    return entry(number, generation).has_value();
}

bool qbpdf::XrefView::add(const Entry &entry)
{
    if (entry.number == 0 || isDefined(entry.number, entry.generation) || isFreed(entry.number))
        return false;
    ++m_count;
    // A number far beyond those met so far would make the vector as large as the number.
    const bool compact = entry.generation == 0 && entry.number < kMaxCompactNumber
                         && entry.number <= 2 * quint64(m_count) + kCompactSlack;
    if (!compact) {
        m_others.emplace(std::pair(entry.number, entry.generation), entry);
        return true;
    }
    growToHold(m_generationZero, entry.number);
    m_generationZero[entry.number] = entry.compressed ? Compact{entry.objectStream, entry.index, Slot::Compressed}
                                                      : Compact{entry.offset, 0, Slot::InFile};
    return true;
}

std::optional<qbpdf::XrefView::Entry> qbpdf::XrefView::entry(quint32 number, quint32 generation) const
{
    if (generation == 0 && number < m_generationZero.size()) {
        const Compact &compact = m_generationZero[number];
        if (compact.slot == Slot::InFile)
            return Entry{number, 0, false, compact.offsetOrStream, 0, 0};
        if (compact.slot == Slot::Compressed)
            return Entry{number, 0, true, 0, quint32(compact.offsetOrStream), compact.index};
    }
    const auto found = m_others.find(std::pair(number, generation));
    return found == m_others.end() ? std::nullopt : std::optional(found->second);
}

QList<qbpdf::XrefView::Entry> qbpdf::XrefView::sortedEntries() const
{
    QList<Entry> entries;
    entries.reserve(m_count);
    auto other = m_others.begin();
    for (quint32 number = 0; number < m_generationZero.size(); ++number) {
        for (; other != m_others.end() && other->first.first < number; ++other)
            entries.append(other->second);
        if (m_generationZero[number].slot != Slot::Empty) // else a map entry, if any, follows
            entries.append(*entry(number, 0));
        for (; other != m_others.end() && other->first.first == number; ++other)
            entries.append(other->second);
    }
    for (; other != m_others.end(); ++other)
        entries.append(other->second);
    return entries;
}
