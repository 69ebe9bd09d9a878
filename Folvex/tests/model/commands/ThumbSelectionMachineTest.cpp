/*
 * Drives the thumbnail selection machine with made-up hits and reads the result from the page
 * selection it was built on. The machine and the test share that object: presses, drags, releases
 * and arrow moves work on it, and a test may also set it directly to prepare the next step. Steps
 * within a test build on one another, so their order matters. Pages count from 0, and ranges are a
 * first page and a length.
 */
#include "model/commands/PageGridLayout.h"
#include "model/commands/ThumbSelectionMachine.h"

#include <gtest/gtest.h>

namespace {

constexpr RZSignedRange page(qint64 index)
{
    return {index, PageGridLayout::onPage};
}

// The gap after -1 is the one before page 0.
constexpr RZSignedRange gapAfter(qint64 index)
{
    return {index, PageGridLayout::inGap};
}

// Looks at indexes 0 to 19 alone, so the tests must keep their pages below 20.
QList<qint64> selected(const RZPageSelection &selection)
{
    QList<qint64> pages;
    for (qint64 index = 0; index < 20; ++index) {
        if (selection.selectsPage(index))
            pages.append(index);
    }
    return pages;
}

} // namespace

TEST(ThumbSelectionMachine, RangesBetweenTwoHits)
{
    // A page at either end is part of the range, while a gap adds only the pages on its inner
    // side: gap 1 to page 4 gives 2, 3 and 4. The order of the ends doesn't matter. The same gap
    // twice gives length 0, located at the page after it.
    struct Case
    {
        RZSignedRange start, end;
        qsizetype first, count;
    } cases[] = {
        {page(5), page(2), 2, 4},       {gapAfter(2), gapAfter(5), 3, 3}, {gapAfter(-1), gapAfter(1), 0, 2},
        {page(2), gapAfter(5), 2, 4},   {gapAfter(1), page(4), 2, 3},     {page(4), gapAfter(1), 2, 3},
        {gapAfter(3), gapAfter(3), 4, 0},
    };
    for (const Case &c : cases) {
        const auto range = ThumbSelectionMachine::rangeBetween(c.start, c.end);
        EXPECT_EQ(range.location, c.first) << c.start.location << "→" << c.end.location;
        EXPECT_EQ(range.length, c.count) << c.start.location << "→" << c.end.location;
    }
}

TEST(ThumbSelectionMachine, ClicksAndDragsSelect)
{
    RZPageSelection selection;
    ThumbSelectionMachine machine(selection);

    // A click on an unselected page selects it and goes there.
    EXPECT_EQ(machine.press(page(2), false, false).goToPage, std::optional<qint64>(2));
    machine.dragTo(page(5));
    EXPECT_EQ(selected(selection), (QList<qint64>{2, 3, 4, 5}));
    // The range is taken anew from the pressed page, so dragging back drops 3 to 5.
    machine.dragTo(page(2));
    EXPECT_EQ(selected(selection), QList<qint64>{2});
    machine.release(page(2));

    // Between the gaps after 2 and 5: pages 3 to 5.
    machine.press(gapAfter(2), false, false);
    EXPECT_TRUE(selection.hasGapSelection());
    machine.dragTo(gapAfter(5));
    EXPECT_EQ(selected(selection), (QList<qint64>{3, 4, 5}));
    // Back to the same gap: the gap again, the pages passed stay.
    machine.dragTo(gapAfter(2));
    EXPECT_TRUE(selection.hasGapSelection());
    EXPECT_EQ(selected(selection), (QList<qint64>{3, 4, 5}));
    machine.release(gapAfter(2));

    // A press on the selection waits: a drag may follow. Released, it is a click.
    selection.select({3, 3});
    const auto onSelection = machine.press(page(4), false, false);
    EXPECT_TRUE(onSelection.onSelection);
    EXPECT_EQ(selected(selection), (QList<qint64>{3, 4, 5}));
    EXPECT_EQ(machine.release(page(4)), std::optional<qint64>(4));
    EXPECT_EQ(selected(selection), QList<qint64>{4});
    // So is the gap between two selected pages.
    selection.select({3, 2});
    // Pages 3 and 4 are selected: gap 3 lies between them, gap 4 only borders the last one.
    EXPECT_TRUE(machine.press(gapAfter(3), false, false).onSelection);
    EXPECT_FALSE(machine.press(gapAfter(4), false, false).onSelection);
}

TEST(ThumbSelectionMachine, CommandTogglesAtReleaseAndShiftExtends)
{
    RZPageSelection selection;
    selection.select({1, 1});
    ThumbSelectionMachine machine(selection);
    machine.press(page(3), false, true);
    EXPECT_EQ(selected(selection), (QList<qint64>{1, 3})) << "shown toggled while the button is down";
    machine.release(page(3));
    EXPECT_EQ(selected(selection), (QList<qint64>{1, 3}));
    // The drag covers 1 and 2 and flips each against the selection at the press: 1 goes out, 2
    // comes in, 3 is untouched.
    machine.press(page(1), false, true);
    machine.dragTo(page(2));
    machine.release(page(2));
    EXPECT_EQ(selected(selection), (QList<qint64>{2, 3})) << "1 and 2 flipped";
    machine.press(gapAfter(5), false, true);
    machine.release(gapAfter(5));
    EXPECT_EQ(selected(selection), (QList<qint64>{2, 3})) << "a Command-click in a gap changes nothing";

    machine.press(page(6), true, false);
    EXPECT_EQ(selected(selection), (QList<qint64>{2, 3, 4, 5, 6}));
    machine.release(page(6));
}

TEST(ThumbSelectionMachine, ArrowKeys)
{
    PageGridLayout layout;
    layout.setPageSizes(QList<QSizeF>(10, QSizeF(100, 150)));
    layout.setZoom(1 / PageGridLayout::baseScale);
    layout.format(300, PageGridLayout::Facing::none);
    RZPageSelection selection;
    ThumbSelectionMachine machine(selection);
    selection.select({3, 2});
    EXPECT_TRUE(machine.selectNextPage(10));
    EXPECT_EQ(selected(selection), (QList<qint64>{3, 4, 5}));
    EXPECT_TRUE(machine.selectPreviousPage());
    EXPECT_EQ(selected(selection), (QList<qint64>{2, 3, 4, 5}));
    selection.select({0, 1});
    EXPECT_FALSE(machine.selectPreviousPage());
    selection.select({9, 1});
    // The argument is the page count: with 10 pages, index 9 is the last.
    EXPECT_FALSE(machine.selectNextPage(10));
    EXPECT_FALSE(machine.move(ThumbSelectionMachine::Move::right, 10, layout));
    // Up goes from 9 to 7, by the grid and not by index; left then starts from that 7.
    EXPECT_EQ(machine.move(ThumbSelectionMachine::Move::up, 10, layout), std::optional<qint64>(7));
    EXPECT_EQ(machine.move(ThumbSelectionMachine::Move::left, 10, layout), std::optional<qint64>(6));
    EXPECT_EQ(selected(selection), QList<qint64>{6});
    // A gap selection can stand beside selected pages, so page 6 has to go first.
    selection.clear();
    selection.selectGapAfter(-1);
    EXPECT_EQ(machine.move(ThumbSelectionMachine::Move::right, 10, layout), std::optional<qint64>(0));
}
