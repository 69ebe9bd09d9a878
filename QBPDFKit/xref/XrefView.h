#pragma once

#include <QBPDFKit/xref/CrossReferenceEntry.h>

#include <QList>
#include <QtGlobal>

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace qbpdf {
// The newest cross-reference view of a file: for every object number and generation in
// use, where the newest section puts it (at an offset of the file, or at an index of an
// object stream). Sections are added from the newest to the oldest; an entry is kept only
// when no newer section defined that object or freed its number, so the newest entry wins
// whatever its kind. Filled on the thread that opens the document, read-only afterwards.
class XrefView
{
public:
    using Entry = CrossReferenceEntry;

    // Each answers whether the entry is the newest definition and was recorded.
    bool addInFile(quint32 number, quint32 generation, quint64 offset);
    bool addCompressed(quint32 number, quint32 objectStream, quint32 index);
    // A free entry hides every older definition of the number.
    void addFree(quint32 number, quint32 generation);

    std::optional<Entry> entry(quint32 number, quint32 generation) const;
    // Whether a newer section freed the number (so an unlisted definition must not be used).
    bool isFreed(quint32 number) const { return !m_freed.empty() && m_freed.contains(number); }
    // Every entry in use, by number then generation.
    QList<Entry> sortedEntries() const;
    bool isEmpty() const { return m_count == 0; }
    // Room for entries of generation 0 numbered below `count`.
    void reserve(quint32 count);
    // Puts `newer`, the entries of one section appended after every section this view was
    // filled from, over them: the view then reads as if filled with that section first.
    void takeNewerSection(const XrefView &newer);

private:
    // Generation 0 is by far the common case: one compact slot of 8 bytes per number, in a
    // vector for numbers of reasonable size; other generations, numbers far above the count of
    // entries (a few huge numbers) and values too large for a slot go into a map.
    enum class Slot : quint8 { Empty, InFile, Compressed };
    // The slot's kind in the low bits, above them an offset, or an object stream and an index.
    using Compact = quint64;
    static constexpr int kSlotBits = 2;
    static constexpr int kIndexBits = 30;
    static constexpr quint64 kMaxCompactOffset = (quint64(1) << (64 - kSlotBits)) - 1;
    static constexpr quint32 kMaxCompactNumber = 1u << 24;
    static constexpr quint64 kCompactSlack = 1u << 16;

    static Slot slotOf(Compact compact) { return Slot(compact & ((1u << kSlotBits) - 1)); }
    // Keeps `entry`, of a number and generation the view holds no entry of.
    void put(const Entry &entry);
    // Drops the entry of `number` and `generation`, or of every generation of `number`.
    void drop(quint32 number, quint32 generation);
    void dropNumber(quint32 number);
    // Counts a new entry and keeps it as `slot` when its values fit one (`fits`) and the vector
    // may hold its number; false when it goes to the map instead.
    bool keepCompact(quint32 number, quint32 generation, Compact slot, bool fits);
    // The small checks every entry makes, inline: the view is filled with a large file's entries
    // one after another.
    bool isDefined(quint32 number, quint32 generation) const
    {
        if (generation == 0 && number < m_generationZero.size() && slotOf(m_generationZero[number]) != Slot::Empty)
            return true;
        return !m_others.empty() && m_others.contains(std::pair(number, generation));
    }
    bool isNew(quint32 number, quint32 generation) const { return number != 0 && !isDefined(number, generation) && !isFreed(number); }

    std::vector<Compact> m_generationZero;
    std::map<std::pair<quint32, quint32>, Entry> m_others;
    std::set<quint32> m_freed;
    qsizetype m_count = 0;
};
} // namespace qbpdf
