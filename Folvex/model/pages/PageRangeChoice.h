#pragma once

#include "model/pages/PageRange.h"

#include <QList>
#include <utility>

// The pages that a page range and a parity filter choose in a document of `pageCount` pages.
// Widget-free; any thread.
class PageRangeChoice
{
public:
    // Zero-based page indexes in document order. Indexes beyond the document (a stale
    // selection, a range on a document without pages) are left out.
    static QList<int> selectedPageIndexes(int pageCount, const QList<int> &sidebarSelection,
                                          const PageRange &range, ApplySelection apply);
    // The first and last page numbers brought within 1 to `pageCount`, the last not before the
    // first.
    static std::pair<int, int> clampedFromTo(int first, int last, int pageCount);
};
