#pragma once

#include "model/imprints/RZSignedRange.h"
#include "model/pages/RZPageSelection.h"

#include <optional>

class PageGridLayout;

// How clicks, drags and keys in the thumbnail grid change its page selection. Hits are the
// grid's (a page, or the gap after a page, -1 before the first); Command is the Ctrl key here.
// A press without modifiers on the selection (a selected page, or a gap between two selected
// pages) changes nothing yet: it may start a page drag; released without a drag it becomes a
// plain click. Widget-free. Main thread.
class ThumbSelectionMachine
{
public:
    explicit ThumbSelectionMachine(RZPageSelection &selection) : m_selection(selection) { }

    struct Press
    {
        // The press is on the selection: a drag from here drags the selected pages.
        bool onSelection = false;
        // The page the page view goes to (a plain click on a page).
        std::optional<qint64> goToPage;
    };
    Press press(RZSignedRange hit, bool shift, bool command);
    // The pointer moved to `hit` with the button down.
    void dragTo(RZSignedRange hit);
    // The button came up at `hit`; a press on the selection that did not drag selects as a plain
    // click would, answering the page to go to.
    std::optional<qint64> release(RZSignedRange hit);

    // The pages between two hits, as {first page, count} (count 0: none).
    static RZPageSelection::Range rangeBetween(RZSignedRange start, RZSignedRange end);

    // Shift+Down and Shift+Up: the selection grows by the next or previous page; false (a beep)
    // at the document's end.
    bool selectNextPage(qint64 pageCount);
    bool selectPreviousPage();
    // The arrow keys: the page they move to alone selected, or none (a beep).
    enum class Move { left, right, up, down };
    std::optional<qint64> move(Move move, qint64 pageCount, const PageGridLayout &layout);
    // The page the arrows move from: the page before a selected gap, else the first selected.
    qint64 pageToMove() const;

private:
    std::optional<qint64> click(RZSignedRange hit);

    RZPageSelection &m_selection;
    RZSignedRange m_start{-1, 0};
    RZSignedRange m_previous{-1, 0};
    bool m_shift = false;
    bool m_command = false;
    bool m_pendingClick = false;
};
