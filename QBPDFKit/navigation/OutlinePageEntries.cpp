/*
 * Keeps outline items in step with pages that leave a document or come back to it. Parking takes
 * the items that lead to given pages out of the tree and leaves them with those pages, and
 * restoring inserts them again by page order. Reconnecting points items saved on a page at that
 * page once more. The saved and parked items are held by the pages themselves, so nothing is
 * remembered here between calls.
 */
#include "document/DocumentOutline.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/navigation/QBPDFDestination.h>
#include <QBPDFKit/navigation/QBPDFOutline.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QHash>
#include <algorithm>
#include <set>

namespace qbpdf {

namespace {

// Gives a page only for a destination of the page type. Items without a destination or with
// another type give null, which the callers take as leading to no page.
std::shared_ptr<QBPDFPage> localPageOf(const QBPDFOutline &item)
{
    const auto destination = item.destination();
    return destination && destination->type() == QBPDFDestinationTypePage ? destination->page() : nullptr;
}

// Returns the page from the list and not the destination's own, because isEqual may match another
// object and the item has to be parked on the page the caller holds.
std::shared_ptr<QBPDFPage> matchingPage(const QList<std::shared_ptr<QBPDFPage>> &pages, const QBPDFOutline &item)
{
    const auto target = localPageOf(item);
    if (!target)
        return nullptr;
    for (const auto &page : pages) {
        if (page && page->isEqual(*target))
            return page;
    }
    return nullptr;
}

// An edited outline may reach an item twice; each is handled once.
void park(const QList<std::shared_ptr<QBPDFPage>> &pages, const std::shared_ptr<QBPDFOutline> &item,
          std::set<const QBPDFOutline *> &visited)
{
    if (!visited.insert(item.get()).second)
        return;
    QBPDFOutline::Children kept;
    bool parked = false;
    for (const auto &child : item->children()) {
        // Going down first means that a child has already given up its own matching descendants
        // when it is parked. What is left of its subtree goes with it. The item the walk starts
        // from is never parked itself.
        park(pages, child, visited);
        if (const auto page = matchingPage(pages, *child)) {
            page->addDeletedTOCEntry(child);
            parked = true;
        } else {
            kept.append(child);
        }
    }
    // The list is replaced only after the loop over the children, and only when something was
    // taken out of it.
    if (parked)
        item->setChildren(kept);
}

// The index of each page of the list by its page object, for ordering outline items.
class PagePlaces
{
public:
    explicit PagePlaces(const QBPDFDocument &document) : m_document(document)
    {
        for (quint64 index = 0; index < document.pageCount(); ++index)
            m_indexes.insert(document.pageAtIndex(index).get(), index);
    }

    // A page not in the list counts as after every page.
    quint64 indexOf(const QBPDFOutline &item) const
    {
        const auto page = localPageOf(item);
        if (!page)
            return QBPDFDocument::kNotFound;
        const auto found = m_indexes.constFind(page.get());
        // A page object missing from the table may still be known to the document, so the document
        // is asked last.
        return found != m_indexes.constEnd() ? *found : m_document.indexForPage(page);
    }

    bool leadsToPage(const QBPDFOutline &item) const { return localPageOf(item) != nullptr; }

private:
    // Held by reference, so the document must outlive this object.
    const QBPDFDocument &m_document;
    QHash<const QBPDFPage *, quint64> m_indexes;
};

}

// Redirects a saved item only if it is still in the outline, so items removed in the meantime are
// left alone. The saved list of each page is cleared either way, and a second call finds nothing
// to do.
void reconnectSavedOutlineItems(const std::shared_ptr<QBPDFOutline> &root, const QList<std::shared_ptr<QBPDFPage>> &added)
{
    const QBPDFOutline::Children flattened = root->flattenedOutlineItems();
    const std::set<const QBPDFOutline *> inOutline = [&] {
        std::set<const QBPDFOutline *> items;
        for (const auto &item : flattened)
            items.insert(item.get());
        return items;
    }();
    for (const auto &page : added) {
        for (const auto &saved : page->savedPointingOutlines()) {
            const auto destination = saved->destination();
            if (destination && inOutline.count(saved.get()))
                destination->replaceToLocalPage(page);
        }
        page->clearSavedPointingOutlines();
    }
}

void parkOutlineEntriesOfPages(const QList<std::shared_ptr<QBPDFPage>> &pages, const std::shared_ptr<QBPDFOutline> &item)
{
    if (!item || pages.isEmpty())
        return;
    std::set<const QBPDFOutline *> visited;
    park(pages, item, visited);
}

// Puts the entries of a page before the first item in outline order that leads to a later page.
// With items leading to pages 0, 4 and 7, entries for page 2 go before the item for page 4. If no
// item leads further, they go to the end of the root's children.
void restoreOutlineEntriesOfPages(const std::shared_ptr<QBPDFDocument> &document, const QList<std::shared_ptr<QBPDFPage>> &pages)
{
    const auto root = document->outlineRoot();
    // Taken once, before anything is inserted, so restored entries never decide a position.
    // Restoring pages 2 and 3 in that order puts both before the item for page 4, with those of
    // page 3 after those of page 2.
    const QBPDFOutline::Children flattened = root->flattenedOutlineItems();
    const PagePlaces places(*document);
    for (const auto &page : pages) {
        const QBPDFOutline::Children entries = page->deletedTOCEntries();
        if (entries.isEmpty())
            continue;
        // The first entry alone decides the place for all entries of the page. If it leads to no
        // page, index 0 is used.
        const quint64 target = places.leadsToPage(*entries.first()) ? places.indexOf(*entries.first()) : 0;
        const auto deciding = std::find_if(flattened.begin(), flattened.end(), [&](const auto &item) {
            return places.leadsToPage(*item) && places.indexOf(*item) > target;
        });
        std::shared_ptr<QBPDFOutline> parent = root;
        QBPDFOutline::Children children = root->children();
        qsizetype at = children.size();
        if (deciding != flattened.end()) {
            // Without a parent for the deciding item the root stays the parent. If the item is
            // then not among the children, the entries are appended at the end.
            if (const auto found = (*deciding)->outlineParentStartingAt(root))
                parent = found;
            children = parent->children();
            const qsizetype index = children.indexOf(*deciding);
            at = index >= 0 ? index : children.size();
        }
        // Adding the offset keeps the entries in their parked order.
        for (qsizetype offset = 0; offset < entries.size(); ++offset)
            children.insert(at + offset, entries[offset]);
        parent->setChildren(children);
        // The loop runs over a copy of the list, so removing entries from the page does not
        // disturb it.
        for (const auto &entry : entries)
            page->removeDeletedTOCEntry(entry);
    }
}

}

namespace {
// Fills the three page-related entries of the table that DocumentOutlineReader.cpp also fills, in
// either order.
[[maybe_unused]] const bool g_installed = [] {
    auto &functions = qbpdf::Installed<qbpdf::DocumentOutlineFunctions>::toInstall();
    functions.reconnectSavedOutlineItems = &qbpdf::reconnectSavedOutlineItems;
    functions.parkOutlineEntriesOfPages = &qbpdf::parkOutlineEntriesOfPages;
    functions.restoreOutlineEntriesOfPages = &qbpdf::restoreOutlineEntriesOfPages;
    return true;
}();
}
