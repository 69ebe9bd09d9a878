/*
 * Turns presses, drags and releases into changes of a TextSelection that it refers to but does not
 * own. A press picks the unit and stores an anchor, m_downPage with m_initialRange. Each drag step
 * rebuilds the stream between that anchor and the pointer; with Shift it moves an end of the
 * current selection instead. The release makes one last drag step, orders the ends and looks for a
 * link if only a caret is left. The old highlight has to be marked for redrawing before the
 * selection changes, or worked out from a copy of the old stream.
 */
#include "model/view/editing/TextTracker.h"

#include "model/view/editing/PageViewContext.h"
#include "model/view/editing/PointerEvent.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// The gap between the ranges is included, which keeps a dragged selection continuous: {10, 5} and
// {20, 4} give {10, 14}.
qbpdf::Range unionOf(qbpdf::Range a, qbpdf::Range b)
{
    const qsizetype from = std::min(a.location, b.location);
    return {from, std::max(a.end(), b.end()) - from};
}

} // namespace

// Works from the selection as it is now, so callers that replace it call this before the change to
// erase and after it to paint.
void TextTracker::setCharSelectionNeedsDisplay(PageViewContext &context) const
{
    const auto &rect = m_selection.rectangle();
    if (rect.page >= 0) {
        const QRectF area = m_selection.pathForCharSelectionInPage(rect.page).boundingRect().united(rect.rect);
        context.setNeedsDisplayInPageRect(rect.page, area.adjusted(-2, -2, 2, 2));
        return;
    }
    const auto &s = m_selection.stream();
    if (!m_selection.hasStreamSelection() || (s.startPage == s.endPage && s.startChar == s.endChar))
        return;
    for (int page = std::min(s.startPage, s.endPage); page <= std::max(s.startPage, s.endPage); ++page)
        context.setNeedsDisplayInPageRect(page, m_selection.pathForCharSelectionInPage(page).boundingRect());
}

void TextTracker::press(PageViewContext &context, int page, QPointF downMouse, const PointerEvent &event)
{
    m_downPage = page;
    m_downMouse = downMouse;
    m_shiftDown = event.shift();
    // With Shift the unit of the earlier press stays, so a selection made by words is also
    // extended by words.
    if (!m_shiftDown)
        m_unit = event.clickCount == 2 ? TextSelection::Unit::words
            : event.clickCount >= 3    ? TextSelection::Unit::lines
                                       : TextSelection::Unit::characters;
    if (event.option()) {
        setCharSelectionNeedsDisplay(context);
        m_selection.setRectangle({page, QRectF(downMouse, QSizeF(0, 0))});
        return;
    }
    const qsizetype position = m_selection.charPositionInPage(page, downMouse);
    const qbpdf::Range range = m_selection.expandRangeInPage(page, position, m_unit);
    const auto &s = m_selection.stream();
    if (range.location == s.startChar && range.location + range.length - 1 == s.endChar)
        return;
    setCharSelectionNeedsDisplay(context);
    m_selection.setRectangle({});
    // Shift with nothing to extend falls through to an ordinary press. That branch clears
    // m_shiftDown, so that later drag steps start from m_initialRange.
    if (m_shiftDown && s.startChar != -1) {
        extendNearerEnd(page, position, range);
    } else {
        const int start = int(range.location);
        // A caret range {12, 0} would end at 11; the maximum makes both ends 12, which is how a
        // stream stores a caret.
        m_selection.setStream({start < 0 ? -1 : page, start < 0 ? -1 : page, start,
                               std::max(start, int(range.location + range.length - 1))});
        m_initialRange = range;
        m_shiftDown = false;
    }
    setCharSelectionNeedsDisplay(context);
}

void TextTracker::extendNearerEnd(int page, qsizetype position, qbpdf::Range range)
{
    // Measured on the selection in reading order, from the clicked character, so that a long
    // word under the click does not make the farther end look nearer.
    TextSelection::Stream s = m_selection.normalized();
    const bool beforeStart = page < s.startPage || (page == s.startPage && position < s.startChar);
    const bool afterEnd = page > s.endPage || (page == s.endPage && position > s.endChar);
    bool endMoves = afterEnd;
    if (!afterEnd && !beforeStart) {
        // With characters 10 to 20 selected, a click at 13 is 3 from the start and 7 from the end,
        // so the start moves; at 17 the end moves.
        const qsizetype fromStart = page == s.startPage ? position - s.startChar : page - s.startPage;
        const qsizetype toEnd = page == s.endPage ? s.endChar - position : s.endPage - page;
        // Halfway between the ends the start moves.
        endMoves = toEnd < fromStart;
    }
    if (endMoves) {
        // Turns an exclusive end into an inclusive one: {6, 5} ends at 10 and a caret at 17 ends
        // at 16. The lower limit of 1 keeps a caret at 0 from giving -1.
        s.endChar = int(std::max<qsizetype>(range.location + range.length, 1) - 1);
        s.endPage = page;
    } else {
        s.startChar = int(range.location);
        s.startPage = page;
    }
    m_selection.setStream(s);
}

void TextTracker::drag(PageViewContext &context, const PointerEvent &event)
{
    const int p = int(context.pageAtViewPoint(event.viewPoint));
    const QPointF point = context.pagePoint(p, event.viewPoint);
    if (m_selection.rectangle().page >= 0) {
        // A rectangle belongs to one page, so steps over another page leave it as it was.
        if (p != m_selection.rectangle().page)
            return;
        setCharSelectionNeedsDisplay(context);
        const QPointF o = m_downMouse;
        // Minimum and absolute difference keep the size from going negative in whichever direction
        // the drag goes: from (100, 200) to (60, 240) gives the corner (60, 200) and a size of 40
        // by 40.
        m_selection.setRectangle({p, QRectF(std::min(o.x(), point.x()), std::min(o.y(), point.y()),
                                            std::abs(o.x() - point.x()), std::abs(o.y() - point.y()))});
        setCharSelectionNeedsDisplay(context);
        return;
    }
    const qsizetype position = m_selection.charPositionInPage(p, point);
    const qbpdf::Range range = m_selection.expandRangeInPage(p, position, m_unit);
    // A copy, because stream() returns a reference that setStream would overwrite before the old
    // and new highlights are compared.
    const TextSelection::Stream before = m_selection.stream();
    if (m_shiftDown) {
        extendNearerEnd(p, position, range);
        changedNeedsDisplay(context, before);
        return;
    }
    // The same range on another page is another place.
    if (m_downPage < 0 || (p == m_downPage && range == m_initialRange))
        return;
    TextSelection::Stream s;
    if (p == m_downPage) {
        const qbpdf::Range u = unionOf(range, m_initialRange);
        // A caret at 12 dragged to 18 selects 12 to 17, and dragged back to 5 it selects 5 to 11.
        s = {p, p, int(u.location), int(std::max(u.location, u.location + u.length - 1))};
    } else if (p > m_downPage) {
        s = {m_downPage, p, int(m_initialRange.location), int(range.location + range.length - 1)};
    } else {
        s = {p, m_downPage, int(range.location), int(m_initialRange.location + m_initialRange.length - 1)};
    }
    // An end before the first character of a later page is the end of the page before it.
    if (s.endChar < 0 && s.endPage > s.startPage) {
        // A caret at position 0 of page 4 gives an end character of -1, which becomes the last
        // character of page 3.
        --s.endPage;
        s.endChar = int(m_selection.pageString(s.endPage).size()) - 1;
    }
    m_selection.setStream(s);
    changedNeedsDisplay(context, before);
}

void TextTracker::changedNeedsDisplay(PageViewContext &context, const TextSelection::Stream &before) const
{
    const auto &now = m_selection.stream();
    int first = INT_MAX;
    int last = -1;
    // Unset pages are left out. If all four are -1, first stays at INT_MAX and the loop below does
    // not run.
    for (const int page : {before.startPage, before.endPage, now.startPage, now.endPage}) {
        if (page >= 0) {
            first = std::min(first, page);
            last = std::max(last, page);
        }
    }
    for (int page = first; page <= last; ++page) {
        const QRectF changed = m_selection.changedHighlightInPage(before, page);
        if (!changed.isNull())
            context.setNeedsDisplayInPageRect(page, changed);
    }
}

void TextTracker::release(PageViewContext &context, const PointerEvent &event)
{
    // Takes in the final pointer position. After a plain click the range equals the initial one,
    // so the caret set by the press remains for the test below.
    drag(context, event);
    if (m_selection.rectangle().page >= 0)
        return;
    m_selection.setStream(m_selection.normalized());
    const auto &s = m_selection.stream();
    if (s.startPage == s.endPage && s.startChar == s.endChar)
        openLinkAtCaret(context, event);
}

void TextTracker::openLinkAtCaret(PageViewContext &context, const PointerEvent &event)
{
    // Copied by value, since selectNoneText resets the stream that a reference would point to.
    const auto s = m_selection.stream();
    m_selection.selectNoneText();
    context.setNeedsDisplay();
    if (!context.settings().useDetectedLinks || s.startPage < 0 || s.startChar < 0)
        return;
    const QUrl url = m_selection.clickableURL(s.startPage, s.startChar);
    if (url.isEmpty())
        return;
    QRectF box = m_selection.boundsForCharRange({s.startChar, s.startChar == 0 ? 2 : 1}, s.startPage);
    // The press finds the nearest character even for a click far from text, so the pointer must
    // lie in a square at the character's left edge, as wide as the character box is high, before
    // the link opens.
    box.setWidth(box.height());
    const QPointF up = context.pagePoint(s.startPage, event.viewPoint);
    if (!box.contains(up))
        return;
    context.openLinkSafely(url);
}
