/*
 * Exercises RZPageSelection, which marks pages with one byte each and lays a separate toggle range
 * over them until that range is stored. Two helpers read a selection both ways, through
 * selectsPage with the overlay applied and straight from the bytes without it. The table test
 * makes one change to a fresh selection and compares both readings, along with the count, the ends
 * and the insertion point. The remaining tests cover the initial state, range queries, filtering a
 * list, copying, and the drag highlight with the text description.
 */
#include "model/pages/RZPageSelection.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using Range = RZPageSelection::Range;

// Asks selectsPage about each index that has a byte, so a pending overlay counts. Pages beyond the
// last byte are not asked about.
std::vector<qint64> selectedPages(const RZPageSelection &selection)
{
    std::vector<qint64> pages;
    for (qint64 index = 0; index < selection.pagesSelected().size(); ++index) {
        if (selection.selectsPage(index))
            pages.push_back(index);
    }
    return pages;
}

// Reads the bytes directly, where a pending overlay does not show yet. A page that is in only one
// of the two lists is therefore one the overlay flips.
std::vector<qint64> storedPages(const RZPageSelection &selection)
{
    std::vector<qint64> pages;
    for (qint64 index = 0; index < selection.pagesSelected().size(); ++index) {
        if (selection.pagesSelected().at(index) != 0)
            pages.push_back(index);
    }
    return pages;
}

TEST(RZPageSelectionTest, ANewSelectionSelectsNothing)
{
    const RZPageSelection selection;
    // A new selection has room for 30 pages. Later cases rest on this, such as the overlay {28,
    // 10}, which only reaches pages 28 and 29.
    EXPECT_EQ(selection.pagesSelected().size(), 30);
    EXPECT_EQ(selection.firstPageSelected(), -1);
    EXPECT_EQ(selection.lastPageSelected(), -1);
    EXPECT_EQ(selection.numberOfPagesSelected(), 0);
    // With neither pages nor a gap selected the insertion point is -911, not the -1 that the first
    // and last page give.
    EXPECT_EQ(selection.selectionInsertionPoint(), -911);
    EXPECT_FALSE(selection.hasGapSelection());
    // Zero comes back even though no gap is selected, so hasGapSelection has to be asked before
    // this number means anything.
    EXPECT_EQ(selection.gapSelectedAfterPage(), 0);
    EXPECT_FALSE(selection.hasOverlayToggleSelection());
    EXPECT_FALSE(selection.hasDragHighlightLocation());
}

TEST(RZPageSelectionTest, Changes)
{
    // The expected insertion point is the page after the selected gap if there is one, else the
    // first selected page, else -911. A gap after page 3 gives 4 even while page 1 is selected.
    struct Case {
        const char *name;
        std::function<void(RZPageSelection &)> change;
        std::vector<qint64> selected; // with the overlay applied
        std::vector<qint64> stored;
        qint64 insertionPoint;
    };
    // Turns an inclusive first and last page into a start and a length: pages(2, 4) is {2, 3}.
    const auto pages = [](qint64 first, qint64 last) { return Range{first, last - first + 1}; };
    // For shiftSelectTo a length of 1 means a page and a length of 2 the gap after the first page
    // named. With 5 and 6 selected, {2, 1} extends to 2, but {2, 2} only to 3. The overlay {3, 3}
    // on pages 2 to 4 turns 3 and 4 off and 5 on, leaving 2 and 5. Of {-3, 5}, which covers -3 to
    // 1, only pages 0 and 1 remain. The wild range would overflow if its start and length were
    // simply added.
    const Case cases[] = {
        {"select grows the bytes", [](RZPageSelection &s) { s.select({40, 2}); }, {40, 41}, {40, 41}, 40},
        {"select replaces", [&](RZPageSelection &s) { s.select(pages(2, 4)); s.select(pages(7, 8)); }, {7, 8}, {7, 8}, 7},
        {"toggle flips", [&](RZPageSelection &s) { s.select(pages(2, 4)); s.toggleSelect(pages(4, 6)); },
         {2, 3, 5, 6}, {2, 3, 5, 6}, 2},
        {"overlay inverts", [&](RZPageSelection &s) { s.select(pages(2, 4)); s.overlayToggleSelect({3, 3}); },
         {2, 5}, {2, 3, 4}, 2},
        {"overlay stored", [&](RZPageSelection &s) { s.select(pages(2, 4)); s.overlayToggleSelect({3, 3}); s.storeOverlayToggleSelect(); },
         {2, 5}, {2, 5}, 2},
        {"overlay past the bytes selects nothing there", [](RZPageSelection &s) { s.overlayToggleSelect({28, 10}); },
         {28, 29}, {}, 28},
        {"store without overlay", [&](RZPageSelection &s) { s.select(pages(1, 1)); s.storeOverlayToggleSelect(); }, {1}, {1}, 1},
        {"gap keeps the pages", [&](RZPageSelection &s) { s.select(pages(1, 1)); s.selectGapAfter(3); }, {1}, {1}, 4},
        {"clear after gap", [](RZPageSelection &s) { s.selectGapAfter(3); s.clear(); }, {}, {}, -911},
        {"shift-click before the selection", [&](RZPageSelection &s) { s.select(pages(5, 6)); s.shiftSelectTo({2, 1}); },
         {2, 3, 4, 5, 6}, {2, 3, 4, 5, 6}, 2},
        {"shift-click in the gap before it", [&](RZPageSelection &s) { s.select(pages(5, 6)); s.shiftSelectTo({2, 2}); },
         {3, 4, 5, 6}, {3, 4, 5, 6}, 3},
        {"shift-click after the selection", [&](RZPageSelection &s) { s.select(pages(5, 6)); s.shiftSelectTo({9, 1}); },
         {5, 6, 7, 8, 9}, {5, 6, 7, 8, 9}, 5},
        {"shift-click from a gap onwards", [](RZPageSelection &s) { s.clear(); s.selectGapAfter(3); s.shiftSelectTo({7, 1}); },
         {4, 5, 6, 7}, {4, 5, 6, 7}, 4},
        {"shift-click from a gap backwards", [](RZPageSelection &s) { s.clear(); s.selectGapAfter(3); s.shiftSelectTo({1, 1}); },
         {1, 2, 3}, {1, 2, 3}, 1},
        {"shift-click on the same gap", [](RZPageSelection &s) { s.clear(); s.selectGapAfter(3); s.shiftSelectTo({3, 2}); },
         {}, {}, 4},
        {"shift-click on an earlier gap", [](RZPageSelection &s) { s.clear(); s.selectGapAfter(3); s.shiftSelectTo({1, 2}); },
         {1, 2, 3}, {1, 2, 3}, 1},
        {"shift-click on nothing", [](RZPageSelection &s) { s.shiftSelectTo({6, 1}); }, {6}, {6}, 6},
        {"shift-click in a gap on nothing", [](RZPageSelection &s) { s.shiftSelectTo({4, 2}); }, {}, {}, 5},
        {"shift-click removes the overlay",
         [&](RZPageSelection &s) { s.select(pages(5, 5)); s.overlayToggleSelect({8, 1}); s.shiftSelectTo({6, 1}); },
         {5, 6}, {5, 6}, 5},
        {"a wild range is cut at the limit",
         [](RZPageSelection &s) { s.toggleSelect({RZPageSelection::maximumPageCount - 1, std::numeric_limits<qint64>::max()}); },
         {RZPageSelection::maximumPageCount - 1}, {RZPageSelection::maximumPageCount - 1},
         RZPageSelection::maximumPageCount - 1},
        {"negative parts of ranges are nothing", [](RZPageSelection &s) { s.select({-3, 5}); s.toggleSelect({-10, -4}); },
         {0, 1}, {0, 1}, 0},
    };
    for (const Case &c : cases) {
        // The rows share the checks below, so a failure needs the row's name to be traceable.
        SCOPED_TRACE(c.name);
        RZPageSelection selection;
        c.change(selection);
        EXPECT_EQ(selectedPages(selection), c.selected);
        EXPECT_EQ(storedPages(selection), c.stored);
        // The count follows the overlay, as do the first and last page: "overlay inverts" expects
        // 2 although three bytes are set.
        EXPECT_EQ(selection.numberOfPagesSelected(), qint64(c.selected.size()));
        EXPECT_EQ(selection.firstPageSelected(), c.selected.empty() ? -1 : c.selected.front());
        EXPECT_EQ(selection.lastPageSelected(), c.selected.empty() ? -1 : c.selected.back());
        EXPECT_EQ(selection.selectionInsertionPoint(), c.insertionPoint);
    }
}

TEST(RZPageSelectionTest, RangeQueriesAndBytes)
{
    RZPageSelection selection;
    selection.select({40, 2});
    EXPECT_EQ(selection.pagesSelected().size(), 42);
    // The last byte belongs to page 41, so 42 is one past the end. Indices on either side of the
    // bytes answer false.
    EXPECT_FALSE(selection.selectsPage(42));
    EXPECT_FALSE(selection.selectsPage(-1));
    // One selected page within the range is enough. {0, 41} ends at page 40, which is selected,
    // while {0, 40} ends at 39.
    EXPECT_TRUE(selection.selectsPageInRange({0, 41}));
    EXPECT_FALSE(selection.selectsPageInRange({0, 40}));
    // Start plus length exceeds qint64 here, so the range has to be cut before its end is worked
    // out.
    EXPECT_TRUE(selection.selectsPageInRange({41, std::numeric_limits<qint64>::max()}));
    EXPECT_FALSE(selection.selectsPageInRange({42, 1000}));
    selection.select({1, 1});
    EXPECT_EQ(selection.pagesSelected().size(), 42) << "the bytes never shrink";
}

TEST(RZPageSelectionTest, ArraysKeepOrDropTheSelectedElements)
{
    RZPageSelection selection;
    // Fills all 30 bytes, then takes page 1 out, so that both the kept and the dropped elements
    // include one from the middle.
    selection.select({0, 30});
    selection.toggleSelect({1, 1});
    QList<int> elements;
    // The list is longer than the 30 bytes. Elements 30 to 34 have no byte and count as
    // unselected.
    for (int element = 0; element < 35; ++element)
        elements.append(element);
    QList<int> expectedWith;
    for (int element = 0; element < 30; ++element) {
        if (element != 1)
            expectedWith.append(element);
    }
    // The two calls split the list between them without changing the order: 29 elements here and
    // the other 6 below.
    EXPECT_EQ(selection.arrayWithElementsAtSelectedIndicesIn(elements), expectedWith);
    EXPECT_EQ(selection.arrayWithoutElementsAtSelectedIndicesIn(elements), (QList<int>{1, 30, 31, 32, 33, 34}));
}

TEST(RZPageSelectionTest, CopyHasOwnBytesAndNoGapOrHighlight)
{
    RZPageSelection original;
    original.select({2, 2});
    original.overlayToggleSelect({3, 1});
    original.selectGapAfter(5);
    // By now the first overlay has ended up in the bytes, which hold pages 2 and 3. This second
    // one flips page 3 off again, so the copy shows only page 2 as selected.
    original.overlayToggleSelect({3, 1});
    original.setDragHighlightLocation(7);

    RZPageSelection copy = original.copy();
    EXPECT_FALSE(copy.hasGapSelection());
    EXPECT_EQ(copy.gapSelectedAfterPage(), 0);
    EXPECT_FALSE(copy.hasDragHighlightLocation());
    EXPECT_TRUE(copy.hasOverlayToggleSelection());
    EXPECT_EQ(copy.overlayToggleSelection(), (Range{3, 1}));
    EXPECT_EQ(selectedPages(copy), (std::vector<qint64>{2}));

    // If the copy shared its bytes with the original, this selection would change the pages read
    // from the original below.
    copy.select({10, 1});
    EXPECT_EQ(storedPages(original), (std::vector<qint64>{2, 3}));
}

TEST(RZPageSelectionTest, DragHighlightAndDescription)
{
    RZPageSelection selection;
    selection.setDragHighlightLocation(4);
    EXPECT_TRUE(selection.hasDragHighlightLocation());
    selection.clear();
    EXPECT_TRUE(selection.hasDragHighlightLocation()) << "clear leaves the highlight";
    selection.clearDragHighlightLocation();
    EXPECT_FALSE(selection.hasDragHighlightLocation());
    // Clearing drops only the fact that there is a highlight. The last location can still be read,
    // so hasDragHighlightLocation decides whether it counts.
    EXPECT_EQ(selection.dragHighlightLocation(), 4);

    selection.select({1, 1});
    const QString description = selection.description();
    // The address differs from run to run, so only the text before and after it is compared.
    EXPECT_TRUE(description.startsWith(u"<RZPageSelection: 0x"_s)) << qPrintable(description);
    // Each byte is two hex digits in groups of four bytes: seven full groups and one of two make
    // 30. The 01 in second place is page 1.
    EXPECT_TRUE(description.endsWith(u">: <00010000 00000000 00000000 00000000 00000000 00000000 00000000 0000>"_s))
        << qPrintable(description);
}

} // namespace
