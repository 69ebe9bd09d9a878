#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QVariant>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_map>

namespace qbpdf {
// The translation walk: visits everything reachable from an object, lets a handler put a new
// object (typically a copy under a new number) in place of each indirect object it meets, and
// re-points the references on the way; and the re-pointing of references through a finished
// table. Used to move and mark the objects of pages between documents. The walk keeps its own
// stack and enters every indirect object once, so cycles end and deep graphs cannot exhaust
// the thread's stack. It takes the locks of the objects it reads and must not run while
// another thread edits the same objects.
class ObjectTranslation
{
public:
    // The new objects entered per (source document, generation, old number), and the new
    // objects themselves, which the walk never enters as targets. Documents are compared by
    // identity; the table lives no longer than one operation that keeps them alive.
    class Table
    {
    public:
        QBPDFObjectPtr translation(const QBPDFObjectPtr &original) const;
        void enter(const QBPDFObjectPtr &original, const QBPDFObjectPtr &replacement);
        bool isAdded(const QBPDFObjectPtr &object) const { return m_added.contains(object.get()); }
        // Debugging aids (ObjectTranslation_Debug.cpp). The entry for the document at
        // `documentIndex` among the table's documents (in the table's order), `generation` and
        // `objectNumber`; none without one.
        QBPDFObjectPtr objectForDocumentIndex(qsizetype documentIndex, quint32 generation, quint32 objectNumber) const;
        // The table as indented text: documents, their generations (ascending) and numbers
        // (ascending), each with the new object's address, its objectID and, for dictionaries
        // and streams, its Type and Subtype; then how many new objects the walk entered.
        QString debugTranslations() const;

    private:
        std::map<std::tuple<const void *, quint32, quint32>, QBPDFObjectPtr> m_translations;
        std::set<const void *> m_added;
    };
    // Each object visited, with its replacement or nothing when it was left in place.
    using Visited = std::unordered_map<const void *, std::pair<QBPDFObjectPtr, QBPDFObjectPtr>>;
    // Called with an entry's key (a dictionary's key text or an array's index) and resolved
    // value; true leaves the entry out of the walk, and setting `remove` also removes it (an
    // array element becomes null).
    using SkipEntry = std::function<bool(const QVariant &key, const QBPDFObjectPtr &value, bool &remove)>;
    // Called once with each indirect object met first: the object to put in its place, nothing
    // to keep it, or the object itself to drop the entries that refer to it.
    using Handler = std::function<QBPDFObjectPtr(const QBPDFObjectPtr &target)>;

    // The objects visited below `object`, each once; nothing when the handler asked to drop
    // `object` itself (a reference). A target whose translation, found in the table, is a page
    // dictionary is re-pointed to but not walked: it is a page of the destination.
    static std::optional<QBPDFArrayList> subobjects(const QBPDFObjectPtr &object, Table &table, Visited &visited,
                                                    const SkipEntry &skip, const Handler &handler);
    // Re-points the references below `object` (not through them) whose target the table
    // translates to another object.
    static void fixReferences(const QBPDFObjectPtr &object, const Table &table);
};
} // namespace qbpdf
