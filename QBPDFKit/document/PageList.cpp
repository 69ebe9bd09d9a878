/*
 * Compares page lists and computes edited copies of them, leaving the caller's list untouched. A
 * refused edit gives no list, so the caller can tell it from a change.
 */
#include "document/PageList.h"

#include <QSet>

#include <QBPDFKit/page/QBPDFPage.h>

namespace qbpdf {

std::optional<qsizetype> PageList::indexOf(const Pages &pages, const QBPDFPage &page)
{
    for (qsizetype index = 0; index < pages.size(); ++index) {
        if (pages.at(index) && pages.at(index)->isEqual(page))
            return index;
    }
    return std::nullopt;
}

PageList::Pages PageList::pagesNotIn(const Pages &pages, const Pages &other)
{
    // The same page object is the common case; equal dictionaries are searched for the rest.
    QSet<const QBPDFPage *> same;
    for (const auto &page : other)
        same.insert(page.get());
    Pages missing;
    for (const auto &page : pages) {
        // The pointer lookup comes first because indexOf compares dictionaries along the whole
        // other list. Null pages are never reported missing.
        if (page && !same.contains(page.get()) && !indexOf(other, *page))
            missing.append(page);
    }
    return missing;
}

std::optional<PageList::Pages> PageList::withInsertedPage(const Pages &pages, const std::shared_ptr<QBPDFPage> &page, quint64 index)
{
    // Compared unsigned, before the narrowing to qsizetype, so a huge index cannot turn negative.
    // A list of three accepts 0 to 3.
    if (!page || index > quint64(pages.size()))
        return std::nullopt;
    // Only the identical object counts here; an equal page held by another object is still
    // inserted.
    if (index < quint64(pages.size()) && pages.at(qsizetype(index)) == page)
        return std::nullopt;
    Pages changed = pages;
    changed.insert(qsizetype(index), page);
    return changed;
}

std::optional<PageList::Pages> PageList::withoutPageAtIndex(const Pages &pages, quint64 index)
{
    if (index >= quint64(pages.size()))
        return std::nullopt;
    Pages changed = pages;
    changed.removeAt(qsizetype(index));
    return changed;
}

void PageList::registerUndo(std::function<void()> undo) const
{
    if (m_undoRegistrar)
        m_undoRegistrar(std::move(undo));
}

} // namespace qbpdf
