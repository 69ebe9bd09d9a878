/*
 * Merges the sections of a file into one view, keeping each entry either in a compact slot of a
 * vector or in a map, never in both. The add methods expect sections from newest to oldest and
 * refuse what is already defined or freed; takeNewerSection works the other way and replaces. Both
 * store through put, which requires that the entry is absent, and m_count follows the two
 * containers together.
 */
#include "xref/XrefView.h"

#include "support/NumberedTable.h"

#include <limits>

bool qbpdf::XrefView::addInFile(quint32 number, quint32 generation, quint64 offset)
{
    if (!isNew(number, generation))
        return false;
    put(Entry{number, generation, false, offset, 0, 0});
    return true;
}

bool qbpdf::XrefView::addCompressed(quint32 number, quint32 objectStream, quint32 index)
{
    if (!isNew(number, 0))
        return false;
    put(Entry{number, 0, true, 0, objectStream, index});
    return true;
}

void qbpdf::XrefView::put(const Entry &entry)
{
    const bool fits = entry.compressed ? (entry.index >> kIndexBits) == 0 : entry.offset <= kMaxCompactOffset;
    // An offset of 100 becomes 100 * 4 + 1 = 401. An object stream and index take 32 + 30 bits
    // above the two kind bits, filling the slot exactly; entry() undoes this. A value that does
    // not fit is discarded and the whole entry goes to the map.
    const Compact slot = entry.compressed
        ? (quint64(entry.objectStream) << kIndexBits | entry.index) << kSlotBits | quint64(Slot::Compressed)
        : entry.offset << kSlotBits | quint64(Slot::InFile);
    if (!keepCompact(entry.number, entry.generation, slot, fits))
        m_others.emplace(std::pair(entry.number, entry.generation), entry);
}

void qbpdf::XrefView::drop(quint32 number, quint32 generation)
{
    if (generation == 0 && number < m_generationZero.size() && slotOf(m_generationZero[number]) != Slot::Empty) {
        m_generationZero[number] = Compact(Slot::Empty);
        --m_count;
    }
    m_count -= qsizetype(m_others.erase(std::pair(number, generation)));
}

void qbpdf::XrefView::dropNumber(quint32 number)
{
    drop(number, 0);
    const auto first = m_others.lower_bound(std::pair(number, 0u));
    const auto last = m_others.upper_bound(std::pair(number, std::numeric_limits<quint32>::max()));
    // Counted before the erase, which invalidates both iterators.
    m_count -= std::distance(first, last);
    m_others.erase(first, last);
}

void qbpdf::XrefView::takeNewerSection(const XrefView &newer)
{
    // A number the section frees hides every older definition of it; what it defines replaces
    // the older definition of the same generation.
    for (quint32 number : newer.m_freed) {
        dropNumber(number);
        m_freed.insert(number);
    }
    for (const Entry &entry : newer.sortedEntries()) {
        // Must precede put, which would count the entry twice and, in the map, leave the older one
        // standing. The freed numbers are handled before this loop so that they cannot remove what
        // the same section defines.
        drop(entry.number, entry.generation);
        put(entry);
    }
}

void qbpdf::XrefView::addFree(quint32 number, quint32 generation)
{
    // A number already defined with this generation is not marked as freed.
    if (number != 0 && !isDefined(number, generation))
        m_freed.insert(number);
}

void qbpdf::XrefView::reserve(quint32 count)
{
    if (count < kMaxCompactNumber)
        m_generationZero.reserve(count);
}

bool qbpdf::XrefView::keepCompact(quint32 number, quint32 generation, Compact slot, bool fits)
{
    // Counted even when the answer is false, because put then adds the entry to the map. For a
    // first entry the limit below is 2 * 1 + 65536, so number 65538 gets a slot and 1000000 does
    // not.
    ++m_count;
    // A number far beyond those met so far would make the vector as large as the number.
    if (!fits || generation != 0 || number >= kMaxCompactNumber || number > 2 * quint64(m_count) + kCompactSlack)
        return false;
    growToHold(m_generationZero, number);
    m_generationZero[number] = slot;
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
    // An empty slot does not settle the matter: a generation 0 entry may have gone to the map for
    // its size or number.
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
        // The map is ordered by number, then generation, so these follow the slot's generation 0
        // in order.
        for (; other != m_others.end() && other->first.first == number; ++other)
            entries.append(other->second);
    }
    for (; other != m_others.end(); ++other)
        entries.append(other->second);
    return entries;
}
