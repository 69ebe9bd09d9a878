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
    return !m_freed.empty() && m_freed.contains(number);
}

bool qbpdf::XrefView::isDefined(quint32 number, quint32 generation) const
{
    if (generation == 0 && number < m_generationZero.size() && slotOf(m_generationZero[number]) != Slot::Empty)
        return true;
    return !m_others.empty() && m_others.contains(std::pair(number, generation));
}

std::optional<qbpdf::XrefView::Compact> qbpdf::XrefView::packed(const Entry &entry)
{
    if (!entry.compressed)
        return entry.offset <= kMaxCompactOffset ? std::optional(entry.offset << kSlotBits | quint64(Slot::InFile)) : std::nullopt;
    if (entry.index >> kIndexBits)
        return std::nullopt;
    return (quint64(entry.objectStream) << kIndexBits | entry.index) << kSlotBits | quint64(Slot::Compressed);
}

bool qbpdf::XrefView::add(const Entry &entry)
{
    if (entry.number == 0 || isDefined(entry.number, entry.generation) || isFreed(entry.number))
        return false;
    ++m_count;
    // A number far beyond those met so far would make the vector as large as the number.
    const bool inVector = entry.generation == 0 && entry.number < kMaxCompactNumber
                          && entry.number <= 2 * quint64(m_count) + kCompactSlack;
    const std::optional<Compact> slot = inVector ? packed(entry) : std::nullopt;
    if (!slot) {
        m_others.emplace(std::pair(entry.number, entry.generation), entry);
        return true;
    }
    growToHold(m_generationZero, entry.number);
    m_generationZero[entry.number] = *slot;
    return true;
}

std::optional<qbpdf::XrefView::Entry> qbpdf::XrefView::entry(quint32 number, quint32 generation) const
{
    if (generation == 0 && number < m_generationZero.size()) {
        const Compact compact = m_generationZero[number];
        const quint64 value = compact >> kSlotBits;
        if (slotOf(compact) == Slot::InFile)
            return Entry{number, 0, false, value, 0, 0};
        if (slotOf(compact) == Slot::Compressed)
            return Entry{number, 0, true, 0, quint32(value >> kIndexBits), quint32(value & ((1u << kIndexBits) - 1))};
    }
    if (m_others.empty())
        return std::nullopt;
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
        if (slotOf(m_generationZero[number]) != Slot::Empty) // else a map entry, if any, follows
            entries.append(*entry(number, 0));
        for (; other != m_others.end() && other->first.first == number; ++other)
            entries.append(other->second);
    }
    for (; other != m_others.end(); ++other)
        entries.append(other->second);
    return entries;
}
