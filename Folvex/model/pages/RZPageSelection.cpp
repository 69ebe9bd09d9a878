/*
 * Holds which pages are selected as one byte per page, together with a pending toggle range and a
 * selected gap between pages. Queries go through selectsPage, which inverts the stored byte inside
 * the pending range, so a toggle shows before storeOverlayToggleSelect writes it into the bytes.
 * select and toggleSelect first grow the array with makeFit and then cut their range to it with
 * storedPart; pages past its end count as unselected.
 */
#include "model/pages/RZPageSelection.h"

#include <algorithm>
#include <limits>

namespace {

constexpr qsizetype initialPageCount = 30;

// The end of `range`, kept from overflowing for ranges that reach to the largest index.
qint64 saturatedEnd(qbpdf::Range range)
{
    qint64 end = 0;
    if (!__builtin_add_overflow(range.location, range.length, &end))
        return end;
    // Overflow needs both terms to have the same sign, so the sign of the length tells which limit
    // was passed.
    return range.length > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

} // namespace

RZPageSelection::RZPageSelection() : m_pagesSelected(initialPageCount, '\0') {}

RZPageSelection RZPageSelection::copy() const
{
    RZPageSelection copy(*this);
    copy.m_hasGapSelection = false;
    copy.m_gapSelectedAfterPage = 0;
    copy.m_hasDragHighlightLocation = false;
    copy.m_dragHighlightLocation = 0;
    return copy;
}

bool RZPageSelection::selectsPage(qint64 index) const
{
    if (index < 0 || index >= m_pagesSelected.size())
        return false;
    const bool stored = m_pagesSelected.at(index) != 0;
    const bool inverted = m_hasOverlayToggleSelection && storedPart(m_overlayToggleSelection).contains(index);
    return stored != inverted;
}

bool RZPageSelection::selectsPageInRange(Range range) const
{
    const Range stored = storedPart(range);
    for (qint64 index = stored.end() - 1; index >= stored.location; --index) {
        if (selectsPage(index))
            return true;
    }
    return false;
}

qint64 RZPageSelection::firstPageSelected() const
{
    for (qint64 index = 0; index < m_pagesSelected.size(); ++index) {
        if (selectsPage(index))
            return index;
    }
    return -1;
}

qint64 RZPageSelection::lastPageSelected() const
{
    for (qint64 index = m_pagesSelected.size() - 1; index >= 0; --index) {
        if (selectsPage(index))
            return index;
    }
    return -1;
}

qint64 RZPageSelection::numberOfPagesSelected() const
{
    qint64 count = 0;
    for (qint64 index = 0; index < m_pagesSelected.size(); ++index)
        count += selectsPage(index);
    return count;
}

// A selected gap wins over selected pages: the gap after index 4 gives 5, whatever pages are
// selected.
qint64 RZPageSelection::selectionInsertionPoint() const
{
    if (m_hasGapSelection)
        return m_gapSelectedAfterPage + 1;
    const qint64 first = firstPageSelected();
    return first >= 0 ? first : noInsertionPoint;
}

QString RZPageSelection::description() const
{
    QString bytes;
    for (qsizetype index = 0; index < m_pagesSelected.size(); ++index) {
        if (index > 0 && index % 4 == 0)
            bytes += u' ';
        bytes += QString::number(quint8(m_pagesSelected.at(index)), 16).rightJustified(2, u'0');
    }
    return QStringLiteral("<RZPageSelection: 0x%1>: <%2>").arg(quintptr(this), 0, 16).arg(bytes);
}

void RZPageSelection::clear()
{
    m_pagesSelected.fill('\0');
    m_hasGapSelection = false;
    m_gapSelectedAfterPage = -1;
}

void RZPageSelection::select(Range range)
{
    // Growing has to come first, since storedPart cuts to the current size: with 30 bytes,
    // location 28 and length 5 would otherwise lose three pages.
    makeFit(saturatedEnd(range));
    m_pagesSelected.fill('\0');
    const Range stored = storedPart(range);
    std::fill_n(m_pagesSelected.begin() + stored.location, stored.length, '\1');
    m_hasOverlayToggleSelection = false;
    m_hasGapSelection = false;
}

void RZPageSelection::toggleSelect(Range range)
{
    makeFit(saturatedEnd(range));
    const Range stored = storedPart(range);
    for (qint64 index = stored.location; index < stored.end(); ++index)
        m_pagesSelected[index] = m_pagesSelected.at(index) != 0 ? '\0' : '\1';
}

// Only the pending range is replaced and the bytes stay untouched, so repeated calls move the
// toggle without leaving traces of earlier ranges.
void RZPageSelection::overlayToggleSelect(Range range)
{
    m_overlayToggleSelection = range;
    m_hasOverlayToggleSelection = true;
    m_hasGapSelection = false;
}

void RZPageSelection::storeOverlayToggleSelect()
{
    if (!m_hasOverlayToggleSelection)
        return;
    toggleSelect(m_overlayToggleSelection);
    // Left set, the flag would invert the freshly toggled pages again and they would look
    // unchanged.
    m_hasOverlayToggleSelection = false;
}

void RZPageSelection::selectGapAfter(qint64 page)
{
    m_hasGapSelection = true;
    m_gapSelectedAfterPage = page;
    m_hasOverlayToggleSelection = false;
}

// A length of 2 means a hit on the gap after the page at location, a length of 1 a hit on that
// page. Selected pages 5 to 7 become 2 to 7 for a hit on page 2, 3 to 7 for the gap after 2, and 5
// to 9 for page 9. With no pages but the gap after 4 selected, page 2 gives 2 to 4 and page 7
// gives 5 to 7.
void RZPageSelection::shiftSelectTo(Range range)
{
    const qint64 hit = range.location;
    const bool gapHit = range.length == 2;
    const qint64 first = firstPageSelected();
    const qint64 gap = m_gapSelectedAfterPage;
    if (first >= 0) {
        if (first > hit)
            selectFromThrough(gapHit ? hit + 1 : hit, lastPageSelected());
        else
            selectFromThrough(first, hit);
    } else if (!m_hasGapSelection) {
        if (range.length == 1)
            selectFromThrough(hit, hit);
        else
            selectGapAfter(hit);
    } else if (range.length == 1 || hit != gap) {
        const bool towardsStart = range.length == 1 ? hit <= gap : hit < gap;
        if (towardsStart)
            selectFromThrough(hit, gap);
        else
            selectFromThrough(gap + 1, hit);
    }
    // The lookups of the first and last page above count the pending toggle, so it is dropped only
    // at the end.
    m_hasOverlayToggleSelection = false;
}

void RZPageSelection::makeFit(qint64 count)
{
    const qint64 fitted = std::min(count, maximumPageCount);
    if (fitted > m_pagesSelected.size())
        m_pagesSelected.append(QByteArray(fitted - m_pagesSelected.size(), '\0'));
}

void RZPageSelection::setDragHighlightLocation(qint64 location)
{
    m_dragHighlightLocation = location;
    m_hasDragHighlightLocation = true;
}

void RZPageSelection::clearDragHighlightLocation() { m_hasDragHighlightLocation = false; }

// Location -2 with length 5 becomes location 0 with length 3, and a negative length becomes an
// empty range.
RZPageSelection::Range RZPageSelection::storedPart(Range range) const
{
    const qint64 start = std::clamp<qint64>(range.location, 0, m_pagesSelected.size());
    const qint64 end = std::clamp<qint64>(saturatedEnd(range), start, m_pagesSelected.size());
    return {start, end - start};
}

// Both ends are included: 2 to 4 is location 2, length 3.
void RZPageSelection::selectFromThrough(qint64 first, qint64 last)
{
    select({first, last - first + 1});
}
