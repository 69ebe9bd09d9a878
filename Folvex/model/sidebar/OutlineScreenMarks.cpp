/*
 * Works out which outline items to mark for the part of the document in sight. setEntries sorts
 * the entries by page and, within a page, from the largest `top` down; itemsOnScreen depends on
 * that order. It walks backwards from the last visible page until it passes the top of the sight,
 * so the result runs from bottom to top.
 */
#include "model/sidebar/OutlineScreenMarks.h"

#include <algorithm>
#include <cmath>

void OutlineScreenMarks::setEntries(std::vector<Entry> entries)
{
    std::erase_if(entries, [](const Entry &entry) { return entry.page < 0 || !entry.item; });
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        return a.page != b.page ? a.page < b.page : a.top > b.top;
    });
    m_entries = std::move(entries);
}

QList<std::shared_ptr<QBPDFOutline>> OutlineScreenMarks::itemsOnScreen(const Sight &sight) const
{
    QList<std::shared_ptr<QBPDFOutline>> marked;
    if (m_entries.empty() || sight.pages.isEmpty())
        return marked;
    const qint64 firstPage = sight.pages.first();
    const qint64 lastPage = sight.pages.last();
    // Entries of pages after the sight are never marked: start at the last one on its last page.
    auto entry = std::upper_bound(m_entries.begin(), m_entries.end(), lastPage,
                                  [](qint64 page, const Entry &e) { return page < e.page; });
    bool itemAtTopEdge = false;
    while (entry != m_entries.begin()) {
        --entry;
        const qint64 page = entry->page;
        if (page < firstPage) {
            // The nearest entry on an earlier page leads into the top of the sight, so it is
            // marked unless another entry starts exactly at that edge.
            if (!itemAtTopEdge)
                marked.append(entry->item);
            break;
        }
        if (!sight.pages.contains(page))
            continue;
        const QRectF pageRect = sight.pageRect(page);
        const QRectF inSight = sight.visible.intersected(pageRect);
        if (inSight.height() <= 0)
            continue;
        // Larger y is higher. A page rectangle starting at 100 and a `top` of 600 give 700, which
        // is marked when the sight spans 300 to 750.
        const double y = pageRect.y() + entry->top;
        const double bottom = std::floor(inSight.y());
        const double top = std::floor(inSight.y() + inSight.height());
        if (y < bottom && page == lastPage)
            continue;
        marked.append(entry->item);
        if (page == firstPage && y > top)
            break;
        if (page == firstPage && y == top)
            itemAtTopEdge = true;
    }
    return marked;
}
