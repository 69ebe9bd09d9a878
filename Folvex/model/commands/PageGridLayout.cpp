/*
 * Arranges page cells in lines and answers where a page or gap lies and what is under a point.
 * format breaks the pages into lines of elements, where values from 0 up are page indexes and
 * negative ones mark edges, gaps and blanks. The queries read the lines and the horizontal offset
 * it leaves behind, so it must run before them, and again when the sizes, scale, width or facing
 * change.
 */
#include "model/commands/PageGridLayout.h"

#include "model/document/RZPDFDocument.h"

#include <algorithm>

namespace {

// The size a page takes that the document does not have (a blank of an empty document).
constexpr QSizeF kDefaultPageSize(612, 792);

} // namespace

QList<QSizeF> PageGridLayout::pageSizesOf(const RZPDFDocument &document)
{
    QList<QSizeF> sizes;
    const qint64 count = document.pageCount();
    sizes.reserve(count);
    for (qint64 index = 0; index < count; ++index)
        sizes.append(document.boundsOfPage(index).size());
    return sizes;
}

// A page wider than the column (a landscape page in a narrow sidebar) is drawn smaller to fit it,
// rather than cut at the column's edge.
double PageGridLayout::fittingScale(double width) const
{
    const double scaled = m_scale * width;
    // The limit applies only when positive, so a column narrower than its margins leaves the plain
    // scale. A zero width never gets as far as the division.
    return m_widest > 0 && scaled > m_widest ? m_widest / width : m_scale;
}

double PageGridLayout::pageWidth(qint64 page) const
{
    // A blank cell is as wide as the first page.
    const qint64 index = isPage(page) ? page : 0;
    const double width = index < pageCount() ? m_sizes.at(index).width() : kDefaultPageSize.width();
    return fittingScale(width) * width;
}

double PageGridLayout::pageHeight(qint64 page) const
{
    // The scale comes from the width, which keeps the page's proportions. Gaps and blanks have no
    // height and so never make a line taller.
    return isPage(page) ? fittingScale(m_sizes.at(page).width()) * m_sizes.at(page).height() : 0;
}

double PageGridLayout::elementWidth(qint64 value) const
{
    switch (value) {
    case edgeNumber:
        return edgeWidth;
    case facingGapNumber:
        return facingGapWidth;
    case betweenGapNumber:
        return betweenGapWidth;
    case blankFacingPageNumber:
        return pageWidth(0);
    default:
        return pageWidth(value);
    }
}

// Needs a line to exist already. Each element starts where the line ended so far, so elements
// touch without holes, which hit relies on.
void PageGridLayout::append(qint64 value)
{
    Line &line = m_lines.last();
    const double width = elementWidth(value);
    line.elements.append({value, line.width, width});
    line.width += width;
}

void PageGridLayout::addPage(qint64 page, double availableWidth, double &currentWidth)
{
    // A number outside the document is stored as a blank, but its parity still decides its side of
    // the pair below.
    const qint64 value = isPage(page) ? page : qint64(blankFacingPageNumber);
    const double width = pageWidth(page);
    const bool lineEmpty = m_lines.isEmpty() || m_lines.last().elements.isEmpty();
    if (!lineEmpty) {
        qint64 gap = betweenGapNumber;
        bool fits = false;
        if (m_facing == Facing::none) {
            fits = currentWidth + betweenGapWidth + width + edgeWidth <= availableWidth;
        } else {
            const bool rightToLeft = m_facing == Facing::rightToLeft;
            const bool odd = page % 2 != 0;
            // Left to right pairs 1 | 2, so even pages come second, as page 0 does after the
            // leading blank -1. Right to left pairs 2 | 1, so odd numbers come second, -1
            // included.
            const bool secondOfPair = rightToLeft ? (odd || page == -1) : (!odd && page != -1);
            if (secondOfPair) {
                // The second page of a pair never leaves its partner's line.
                gap = facingGapNumber;
                fits = true;
            } else {
                // The first of a pair takes the line only if its partner fits as well, since the
                // partner will follow without a check. A partner that is no page counts as wide as
                // this one.
                const qint64 partner = rightToLeft ? page - 1 : page + 1;
                const double partnerWidth = isPage(partner) ? pageWidth(partner) : width;
                fits = currentWidth + betweenGapWidth + facingGapWidth + width + partnerWidth <= availableWidth;
            }
        }
        if (fits) {
            append(gap);
            append(value);
            currentWidth += elementWidth(gap) + width;
            return;
        }
        // The full line gets its closing edge before a new one starts. The new line's first page
        // is placed without a fit check, so every page gets a place.
        append(edgeNumber);
    }
    if (m_lines.isEmpty() || !m_lines.last().elements.isEmpty())
        m_lines.append(Line());
    append(edgeNumber);
    append(value);
    currentWidth = edgeWidth + width;
}

QSizeF PageGridLayout::format(double width, Facing facing)
{
    m_facing = facing;
    m_lines.clear();
    // Must be set before any page is placed, because the page widths depend on it. Facing pages
    // each get half of what the gap between them leaves.
    const double column = width - 2 * edgeWidth;
    m_widest = facing == Facing::none ? column : (column - facingGapWidth) / 2;
    double currentWidth = 0;
    const qint64 count = pageCount();
    switch (facing) {
    case Facing::none:
        for (qint64 page = 0; page < count; ++page)
            addPage(page, width, currentWidth);
        break;
    case Facing::leftToRight:
        // Starting at -1 puts a blank before page 0, giving blank | 0, 1 | 2, 3 | 4.
        for (qint64 page = -1; page < count; ++page)
            addPage(page, width, currentWidth);
        break;
    case Facing::rightToLeft:
        // Pairs read right to left: 0 | blank, 2 | 1, 4 | 3 …; an even count ends with a blank.
        for (qint64 page = 0;; page += 2) {
            addPage(page, width, currentWidth);
            addPage(page - 1, width, currentWidth);
            if (page + 1 >= count)
                break;
        }
        break;
    }
    // addPage closes a line only when it opens another, so the last one is closed here.
    if (!m_lines.isEmpty() && !m_lines.last().elements.isEmpty())
        append(edgeNumber);

    double layoutWidth = 0;
    double top = lineGap;
    for (Line &line : m_lines) {
        line.top = top;
        for (const Element &element : std::as_const(line.elements))
            line.height = std::max(line.height, pageHeight(element.value));
        top += line.height + lineGap;
        layoutWidth = std::max(layoutWidth, line.width);
    }
    const double layoutHeight = m_lines.isEmpty() ? lineGap : top;
    // One offset serves all lines: the widest is centred and shorter ones start at the same left
    // edge.
    m_horizontalOffset = (width - std::max(lineGap, layoutWidth)) / 2;
    return {std::max(width, layoutWidth), std::max(lineGap, layoutHeight)};
}

QRectF PageGridLayout::cellRect(const Line &line, const Element &element) const
{
    const double height = pageHeight(element.value);
    // A page shorter than its line is centred in it: 60 high in a line of 100 starts 20 below the
    // line's top.
    return {element.x + m_horizontalOffset, line.top + (line.height - height) / 2, element.width, height};
}

QList<PageGridLayout::Cell> PageGridLayout::cells() const
{
    return cellsIn(QRectF());
}

QList<PageGridLayout::Cell> PageGridLayout::cellsIn(const QRectF &rect) const
{
    QList<Cell> found;
    qint64 position = 0;
    for (const Line &line : m_lines) {
        // A null rect means no filter and also brings in the blanks; any other rect finds pages
        // only.
        const bool lineMeets = rect.isNull() || (line.top < rect.bottom() && line.top + line.height > rect.top());
        for (const Element &element : line.elements) {
            const bool page = element.value >= 0;
            if (!page && element.value != blankFacingPageNumber)
                continue;
            const QRectF cell = cellRect(line, element);
            if (rect.isNull() || (lineMeets && page && cell.intersects(rect)))
                found.append({page ? element.value : -1, cell, page ? position : -1});
            // Pages outside the rect are counted too, so a position does not depend on what was
            // asked for. Positions follow display order: in 0 | blank, 2 | 1, page 2 has position
            // 1.
            position += page ? 1 : 0;
        }
    }
    return found;
}

const PageGridLayout::Line *PageGridLayout::lineAt(double y) const
{
    if (m_lines.isEmpty())
        return nullptr;
    const auto found = std::find_if(m_lines.cbegin(), m_lines.cend(), [y](const Line &line) {
        // The space between two lines is split halfway. Points above the first line fall to it,
        // and those below the last fall to the last, so only an empty layout has no line.
        return line.top + line.height + lineGap / 2 >= y;
    });
    return found == m_lines.cend() ? &m_lines.last() : &*found;
}

// The length of the answer is a kind, onPage or inGap, not a count. Elements touch and run left to
// right, so the first one ending beyond the point holds it, or the point lies left of the line.
RZSignedRange PageGridLayout::hit(const QPointF &point) const
{
    const Line *line = lineAt(point.y());
    if (!line)
        return {-1, inGap};
    const double px = point.x() - m_horizontalOffset;
    const bool rightToLeft = m_facing == Facing::rightToLeft;
    qint64 last = -1;
    bool beforeFirstCell = false;
    for (const Element &element : line->elements) {
        const double end = element.x + element.width;
        if (element.value >= 0) {
            const qint64 page = element.value;
            if (beforeFirstCell) {
                // Left of the pair 2 | 1 the answer is 0, ahead of both pages; left of page 0 it
                // is -1.
                if (rightToLeft)
                    return {page >= 1 ? page - 2 : -1, inGap};
                return {page - 1, inGap};
            }
            if (end > px)
                return {page, onPage};
            last = page;
        } else if (end > px) {
            if (last == -1) {
                beforeFirstCell = true;
                continue;
            }
            // In the pair 2 | 1 the gap between them answers 1, and the right edge answers 2, held
            // to the last page.
            if (rightToLeft)
                return last % 2 != 0 ? RZSignedRange{std::min(last + 1, pageCount() - 1), inGap}
                                     : RZSignedRange{last - 1, inGap};
            return {last, inGap};
        }
    }
    return {last, inGap};
}

QRectF PageGridLayout::rectForPage(qint64 page) const
{
    // Negative values would otherwise match an edge, gap or blank element.
    if (page < 0)
        return {};
    for (const Line &line : m_lines) {
        for (const Element &element : line.elements) {
            if (element.value == page)
                return cellRect(line, element);
        }
    }
    return {};
}

QRectF PageGridLayout::gapRect(qint64 location) const
{
    qint64 position = 0;
    for (const Line &line : m_lines) {
        for (qsizetype index = 0; index < line.elements.size(); ++index) {
            const Element &element = line.elements.at(index);
            if (element.value < 0)
                continue;
            const QRectF cell = cellRect(line, element);
            if (location == -1 && position == 0) {
                const double before = index > 0 ? line.elements.at(index - 1).width : edgeWidth;
                return {cell.left() - before, cell.top(), before, cell.height()};
            }
            // The location is matched against the display position, not the page number. For 0 |
            // blank, 2 | 1, location 2 is the edge to the right of page 1.
            if (position == location) {
                const double after = index + 1 < line.elements.size() ? line.elements.at(index + 1).width : 0;
                return {cell.right(), cell.top(), after, cell.height()};
            }
            ++position;
        }
    }
    return {};
}

qint64 PageGridLayout::targetFrom(qint64 page, bool above) const
{
    const QPointF centre = rectForPage(page).center();
    const Line *line = lineAt(centre.y());
    const double h1 = line ? line->height : 0;
    // Half the line plus the gap reaches the neighbouring line, and 2 more lands just inside it;
    // half that line's height then leads to about its middle. On the first or last line lineAt
    // falls back to the same line, so the page itself is found again.
    const double step = h1 / 2 + lineGap + 2;
    const double y = above ? centre.y() - step : centre.y() + step;
    const Line *next = lineAt(y);
    const double h2 = next ? next->height : 0;
    const RZSignedRange found = hit({centre.x(), above ? y - h2 / 2 : y + h2 / 2});
    if (found.length == onPage)
        return found.location;
    // With no page under the point, a gap location of 5 gives 4 going up and 5 going down; neither
    // goes below 0.
    if (above)
        return found.location > 0 ? found.location - 1 : 0;
    return std::max<qint64>(found.location, 0);
}

qint64 PageGridLayout::pageAbove(qint64 page) const
{
    return targetFrom(page, true);
}

qint64 PageGridLayout::pageBelow(qint64 page) const
{
    return targetFrom(page, false);
}
