/*
 * Turns a page range into zero-based page indexes in two steps: the range is expanded and cut to
 * the document, then the parity filter drops pages from the result.
 */
#include "model/pages/PageRangeChoice.h"

#include <algorithm>

namespace {

QList<int> indexesInRange(int pageCount, const QList<int> &sidebarSelection, const PageRange &range)
{
    QList<int> indexes;
    switch (range.kind) {
    case PageRange::Kind::all:
        for (int index = 0; index < pageCount; ++index)
            indexes.append(index);
        break;
    case PageRange::Kind::selection:
        // The selection may come in any order and with repeats: 4, 1, 4 becomes 1, 4.
        indexes = sidebarSelection;
        std::sort(indexes.begin(), indexes.end());
        indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
        break;
    case PageRange::Kind::fromTo:
        // Pages 2 to 4 become indexes 1 to 3; a last page before the first yields none.
        for (int index = range.first - 1; index <= range.last - 1; ++index)
            indexes.append(index);
        break;
    }
    indexes.removeIf([pageCount](int index) { return index < 0 || index >= pageCount; });
    return indexes;
}

bool keptByParity(int index, ApplySelection apply)
{
    // Parity follows the page number in the document, not the place within the range: index 1 is
    // page 2, so even.
    const int pageNumber = index + 1;
    switch (apply) {
    case ApplySelection::evenPages:
        return pageNumber % 2 == 0;
    case ApplySelection::oddPage:
        return pageNumber % 2 == 1;
    case ApplySelection::allPages:
        break;
    }
    return true;
}

} // namespace

QList<int> PageRangeChoice::selectedPageIndexes(int pageCount, const QList<int> &sidebarSelection,
                                                const PageRange &range, ApplySelection apply)
{
    QList<int> indexes = indexesInRange(pageCount, sidebarSelection, range);
    indexes.removeIf([apply](int index) { return !keptByParity(index, apply); });
    return indexes;
}

// Pages 7 to 3 of 5 give 5 to 5, and a document without pages gives 1 to 1.
std::pair<int, int> PageRangeChoice::clampedFromTo(int first, int last, int pageCount)
{
    last = std::min(last, pageCount);
    first = std::max(std::min(first, pageCount), 1);
    return {first, std::max(last, first)};
}
