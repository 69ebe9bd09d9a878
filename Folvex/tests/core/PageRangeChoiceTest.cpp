/*
 * Runs PageRangeChoice over tables of page counts, ranges and selections. Page numbers in a range
 * count from 1, while the selection and the resulting indexes count from 0.
 */
#include "model/pages/PageRangeChoice.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(PageRangeChoiceTest, RangesAndParity)
{
    struct Case { int pageCount; QList<int> selection; PageRange range; ApplySelection apply; QList<int> expected; };
    // Parity goes by page number, not by place in the range: the odd pages of 2 to 5 are 3 and 5,
    // indexes 2 and 4. A selection comes back sorted, without indexes past the end: {4, 1, 7} of
    // five pages gives {1, 4}.
    const Case cases[] = {
        {10, {}, PageRange::all(), ApplySelection::allPages, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {5, {}, PageRange::all(), ApplySelection::evenPages, {1, 3}},
        {5, {}, PageRange::all(), ApplySelection::oddPage, {0, 2, 4}},
        {5, {}, PageRange::fromTo(3, 3), ApplySelection::allPages, {2}},
        {6, {}, PageRange::fromTo(2, 5), ApplySelection::oddPage, {2, 4}},
        {5, {4, 1, 7}, PageRange::selection(), ApplySelection::allPages, {1, 4}},
        {5, {}, PageRange::selection(), ApplySelection::allPages, {}},
        {0, {}, PageRange::fromTo(1, 1), ApplySelection::allPages, {}},
    };
    // Compared as standard vectors: Qt 6.4 compares two empty lists of ints by handing null
    // pointers to memcmp, which the sanitizer build stops on.
    const auto asVector = [](const QList<int> &list) { return std::vector<int>(list.begin(), list.end()); };
    for (const Case &c : cases)
        EXPECT_EQ(asVector(PageRangeChoice::selectedPageIndexes(c.pageCount, c.selection, c.range, c.apply)),
                  asVector(c.expected));
}

TEST(PageRangeChoiceTest, FieldsAreClampedToTheDocument)
{
    struct Case { int first, last, pageCount; std::pair<int, int> expected; };
    // A last page before the first is raised to it, so 4 to 2 becomes 4 to 4. An empty document
    // still gives 1 to 1.
    const Case cases[] = {
        {4, 2, 10, {4, 4}},
        {0, 5, 10, {1, 5}},
        {12, 15, 10, {10, 10}},
        {3, 3, 10, {3, 3}},
        {1, 1, 0, {1, 1}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PageRangeChoice::clampedFromTo(c.first, c.last, c.pageCount), c.expected);
}

} // namespace
