/*
 * Turns grid hits and arrow keys into changes of a selection it holds by reference. press() fixes
 * the modifiers and the starting hit, dragTo() recomputes the range from that start, and release()
 * finishes with either the postponed click or a last drag, so they must be called in that order.
 * The key methods use none of that press state and work from the selection.
 */
#include "model/commands/ThumbSelectionMachine.h"

#include "model/commands/PageGridLayout.h"

#include <algorithm>
#include <utility>

namespace {

bool isGap(RZSignedRange hit)
{
    return hit.length == PageGridLayout::inGap;
}

RZPageSelection::Range fromThrough(qint64 first, qint64 last)
{
    // Both ends are included: 2 through 4 gives {2, 3}, while 3 through 2 gives a count of 0.
    return {qsizetype(first), qsizetype(std::max<qint64>(last - first + 1, 0))};
}

} // namespace

ThumbSelectionMachine::Press ThumbSelectionMachine::press(RZSignedRange hit, bool shift, bool command)
{
    m_shift = shift;
    m_command = command;
    m_start = hit;
    m_previous = hit;
    m_pendingClick = false;
    Press answer;
    if (command) {
        if (!isGap(hit))
            m_selection.overlayToggleSelect({qsizetype(hit.location), 1});
    } else if (shift) {
        m_selection.shiftSelectTo({qsizetype(hit.location), qsizetype(hit.length)});
    } else if (isGap(hit) ? m_selection.selectsPage(hit.location) && m_selection.selectsPage(hit.location + 1)
                          : m_selection.selectsPage(hit.location)) {
        answer.onSelection = true;
        m_pendingClick = true;
    } else {
        answer.goToPage = click(hit);
    }
    return answer;
}

std::optional<qint64> ThumbSelectionMachine::click(RZSignedRange hit)
{
    if (isGap(hit)) {
        m_selection.clear();
        m_selection.selectGapAfter(hit.location);
        return std::nullopt;
    }
    m_selection.select({qsizetype(hit.location), 1});
    return hit.location;
}

void ThumbSelectionMachine::dragTo(RZSignedRange hit)
{
    // Moves within the starting hit return here and leave m_pendingClick set, so they still end as
    // a click; once another hit was reached, coming back does not restore it.
    if (hit == m_previous)
        return;
    m_previous = hit;
    m_pendingClick = false;
    const RZPageSelection::Range range = rangeBetween(m_start, hit);
    if (m_command)
        m_selection.overlayToggleSelect(range);
    else if (m_shift)
        m_selection.shiftSelectTo(range);
    else if (hit == m_start && isGap(hit))
        m_selection.selectGapAfter(hit.location);
    else if (range.length > 0)
        m_selection.select(range);
    else
        m_selection.clear();
}

std::optional<qint64> ThumbSelectionMachine::release(RZSignedRange hit)
{
    std::optional<qint64> goTo;
    if (std::exchange(m_pendingClick, false))
        goTo = click(m_start);
    else
        dragTo(hit);
    // Comes after the last dragTo(), so that the final toggled range is in the overlay when it is
    // stored.
    m_selection.storeOverlayToggleSelect();
    return goTo;
}

RZPageSelection::Range ThumbSelectionMachine::rangeBetween(RZSignedRange start, RZSignedRange end)
{
    const qint64 s = start.location;
    const qint64 e = end.location;
    if (!isGap(start) && !isGap(end))
        return fromThrough(std::min(s, e), std::max(s, e));
    // Only pages between the two gaps: after 1 to after 4 gives pages 2 to 4, the same gap twice
    // gives none.
    if (isGap(start) && isGap(end))
        return fromThrough(std::max<qint64>(std::min(s, e), -1) + 1, std::max(s, e));
    // The gap's side decides: from page 5, the gap after 2 gives pages 3 to 5, the gap after 7
    // gives 5 to 7.
    if (!isGap(start))
        return fromThrough(std::max<qint64>(0, std::min(e + 1, s)), std::max(e, s));
    return fromThrough(std::max<qint64>(0, std::min(s + 1, e)), std::max(e, s));
}

bool ThumbSelectionMachine::selectNextPage(qint64 pageCount)
{
    const qint64 last = m_selection.lastPageSelected();
    if (last < 0 || last >= pageCount - 1)
        return false;
    // One unbroken range, so pages 1 and 4 selected become 1 to 5, those between included.
    m_selection.select(fromThrough(m_selection.firstPageSelected(), last + 1));
    return true;
}

bool ThumbSelectionMachine::selectPreviousPage()
{
    const qint64 first = m_selection.firstPageSelected();
    if (first < 1)
        return false;
    m_selection.select(fromThrough(first - 1, m_selection.lastPageSelected()));
    return true;
}

qint64 ThumbSelectionMachine::pageToMove() const
{
    if (m_selection.hasGapSelection())
        return m_selection.gapSelectedAfterPage();
    return m_selection.firstPageSelected();
}

std::optional<qint64> ThumbSelectionMachine::move(Move move, qint64 pageCount, const PageGridLayout &layout)
{
    const qint64 anchor = pageToMove();
    std::optional<qint64> target;
    switch (move) {
    case Move::right:
        // A selected gap before the first page has anchor -1 and moves to page 0; without a gap,
        // -1 is refused.
        if ((anchor >= 0 || m_selection.hasGapSelection()) && anchor < pageCount - 1)
            target = anchor + 1;
        break;
    case Move::left:
        if (anchor >= 1)
            target = anchor - 1;
        break;
    case Move::up:
        if (anchor >= 1)
            target = std::clamp<qint64>(layout.pageAbove(anchor), 0, pageCount - 1);
        break;
    case Move::down:
        // A negative anchor counts as page 0.
        if (anchor < pageCount - 1)
            target = std::clamp<qint64>(layout.pageBelow(std::max<qint64>(anchor, 0)), 0, pageCount - 1);
        break;
    }
    if (target) {
        m_selection = RZPageSelection();
        m_selection.select({qsizetype(*target), 1});
    }
    return target;
}
