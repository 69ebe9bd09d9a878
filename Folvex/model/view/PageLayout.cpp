/*
 * Turns page sizes and display switches into page frames, in a space whose y grows upward. Setters
 * that move pages only mark the cached column stale; queries for continuous frames go through
 * ensureColumn, which refills m_columnBounds, m_frames and m_rows together. With one page or pair
 * shown at a time the cache is bypassed and frames are worked out on each call. pairStart decides
 * the pairing, and the first row start in buildFacingColumn must agree with it.
 */
#include "model/view/PageLayout.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZGraphicsUtil.h"
#include "model/page/RZPDFPage.h"
#include "platform/QBLogging.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

bool isUsableSide(double side)
{
    // The upper limit itself passes. NaN and infinity must fail here, before they reach the sums
    // that place the other pages.
    return std::isfinite(side) && side > 0 && side <= PageLayout::kLargestPageSide;
}

} // namespace

PageLayout::PageLayout(qint64 pageCount)
{
    setPageCount(pageCount);
}

void PageLayout::setPageCount(qint64 count)
{
    // A negative count is raised to 0 before the cast, since -1 as an unsigned size would be
    // enormous.
    m_sizes.resize(size_t(std::max<qint64>(count, 0)));
    invalidate();
}

void PageLayout::setPageSize(qint64 index, QSizeF size)
{
    if (!exists(index))
        return;
    if (!isUsableSide(size.width()) || !isUsableSide(size.height())) {
        QBLogging::write(u"Page %1 has an unusable size (%2 x %3); laying it out as 612 x 792"_s.arg(index + 1)
                             .arg(size.width())
                             .arg(size.height()));
        // Both sides are replaced even when only one was unusable: 0 x 500 becomes 612 x 792.
        size = defaultPageSizeWhenNone();
    }
    // A page as large as it was assumed to be moves nothing: no rebuild.
    const bool moves = pageSize(index) != size;
    // The comparison has to come before this store, because afterwards pageSize would return the
    // new size. A new size for page 0 also moves the pages still unknown, which the full rebuild
    // covers.
    m_sizes[size_t(index)] = size;
    if (moves)
        invalidate();
}

bool PageLayout::isPageSizeKnown(qint64 index) const
{
    return exists(index) && m_sizes[size_t(index)].has_value();
}

QSizeF PageLayout::pageSize(qint64 index) const
{
    if (!exists(index))
        return defaultPageSizeWhenNone();
    if (const auto &known = m_sizes[size_t(index)])
        return *known;
    // The index exists, so there is a front entry. For page 0 itself that entry is empty here,
    // which leads to the default size.
    return m_sizes.front().value_or(defaultPageSizeWhenNone());
}

void PageLayout::readPageSizes(const RZPDFDocument &document, const QList<qint64> &indexes)
{
    // An index must lie below both counts: the layout needs a slot for the size and the document a
    // page to read it from.
    const qint64 available = std::min(pageCount(), document.pageCount());
    for (const qint64 index : indexes)
        if (index >= 0 && index < available && !isPageSizeKnown(index))
            setPageSize(index, shownSize(*document.pageAtIndex(index)));
}

void PageLayout::readAllPageSizes(const RZPDFDocument &document)
{
    const auto pages = document.pages();
    const qint64 available = std::min(pageCount(), qint64(pages.size()));
    for (qint64 index = 0; index < available; ++index)
        if (!isPageSizeKnown(index))
            setPageSize(index, shownSize(*pages[index]));
}

QSizeF PageLayout::shownSize(const RZPDFPage &page)
{
    return page.bounds().size();
}

void PageLayout::setViewState(qint32 state)
{
    m_viewState = state == qint32(ViewState::facing) ? ViewState::facing : ViewState::single;
    invalidate();
}

void PageLayout::setContinuousScrolling(bool continuous)
{
    m_continuous = continuous;
    invalidate();
}

void PageLayout::setFacingPageOne(bool facingPageOne)
{
    m_facingPageOne = facingPageOne;
    invalidate();
}

void PageLayout::setPagesRightToLeft(bool rightToLeft)
{
    m_rightToLeft = rightToLeft;
    invalidate();
}

bool PageLayout::needsCommentSpace()
{
    // Nothing in this class sets the margin back to 0, so only the first call returns true.
    if (m_noteMargin > 0)
        return false;
    m_noteMargin = kCommentMargin;
    invalidate();
    return true;
}

// --- Pairs ---

qint64 PageLayout::pairStart(qint64 index) const
{
    // With page one paired, 4 and 5 both give 4. With page 0 alone, 3 and 4 both give 3, and 0
    // gives -1, a slot no page fills.
    const bool even = index % 2 == 0;
    if (m_facingPageOne)
        return even ? index : index - 1;
    return even ? index - 1 : index;
}

qint64 PageLayout::facingPartner(qint64 index) const
{
    // In five pages paired from page 0, page 4 would have partner 5, which the clamp brings back
    // to 4. The inner max keeps the clamp's limits in order when there are no pages.
    const qint64 partner = pairStart(index) == index ? index + 1 : index - 1;
    return std::clamp<qint64>(partner, 0, std::max<qint64>(pageCount() - 1, 0));
}

QRectF PageLayout::boundsOfFacingPage(qint64 index) const
{
    const qint64 left = pairStart(index);
    const qint64 right = left + 1;
    if (exists(left) && exists(right)) {
        const QSizeF leftSize = pageSize(left);
        const QSizeF rightSize = pageSize(right);
        // The gap between the pages is not part of this width; bounds and buildFacingColumn add it
        // to their own totals.
        return {0, 0, leftSize.width() + rightSize.width(), std::max(leftSize.height(), rightSize.height())};
    }
    // When neither page of the pair exists, pageSize falls back to the default and the result is
    // 1224 x 792.
    const QSizeF alone = exists(left) ? pageSize(left) : pageSize(right);
    return {0, 0, 2 * alone.width(), alone.height()};
}

QRectF PageLayout::pageFrameInPair(qint64 index, double left, double bottom, double pairHeight) const
{
    // A page without partner keeps its slot, the missing partner's slot being as wide as itself.
    const QSizeF size = pageSize(index);
    const qint64 lower = pairStart(index);
    const bool isLower = index == lower;
    const qint64 partner = isLower ? lower + 1 : lower;
    const double partnerWidth = exists(partner) ? pageSize(partner).width() : size.width();
    // Left to right the lower page takes the left slot; right to left the higher one does.
    const bool leftSlot = isLower != m_rightToLeft;
    // For a lower page 600 wide and a higher one 400 wide, the right slot starts at left + 606;
    // right to left, the higher page comes first and the lower one starts at left + 406. Page 0
    // standing alone counts as the higher page, so left to right it takes the right slot.
    const double x = leftSlot ? left : left + partnerWidth + kPageGap;
    // The shorter page is centred vertically: 500 high in a pair of 800, it sits 150 above the
    // bottom.
    return {x, bottom + (pairHeight - size.height()) / 2, size.width(), size.height()};
}

// --- The continuous column ---

void PageLayout::ensureColumn() const
{
    if (m_columnValid)
        return;
    m_frames.clear();
    m_rows.clear();
    // The empty case stays out of the builders, whose gap totals multiply by the count less one
    // and would go negative.
    if (pageCount() == 0)
        m_columnBounds = QRectF(QPointF(), defaultPageSizeWhenNone());
    else if (m_viewState == ViewState::facing)
        buildFacingColumn();
    else
        buildSingleColumn();
    // The builders centre pages in the narrower width, so widening before them would shift every
    // frame by 2.
    m_columnBounds.setWidth(m_columnBounds.width() + kBoundsWidening);
    m_columnValid = true;
}

void PageLayout::buildSingleColumn() const
{
    const qint64 count = pageCount();
    double height = kPageGap * double(count - 1);
    double widest = 0;
    for (qint64 index = 0; index < count; ++index) {
        const QSizeF size = pageSize(index);
        height += size.height();
        widest = std::max(widest, size.width());
    }
    m_columnBounds = QRectF(0, 0, widest + 2 * m_noteMargin, height);
    m_frames.reserve(size_t(count));
    m_rows.reserve(size_t(count));
    // Pages are stacked from the top down. Two pages 792 high make a height of 1590: page 0 spans
    // 798 to 1590 and page 1 spans 0 to 792.
    double y = height;
    for (qint64 index = 0; index < count; ++index) {
        const QSizeF size = pageSize(index);
        y -= size.height();
        m_frames.emplace_back((m_columnBounds.width() - size.width()) / 2, y, size.width(), size.height());
        // One frame and one row are added per page in page order, because m_frames is indexed by
        // page and pagesInRect relies on rows descending in y.
        m_rows.push_back({index, 1, y, y + size.height()});
        y -= kPageGap;
    }
}

void PageLayout::buildFacingColumn() const
{
    const qint64 count = pageCount();
    // Row starts: 0, 2, 4 … with page one paired; -1 (page 0 alone), 1, 3 … without.
    const qint64 firstStart = m_facingPageOne ? 0 : -1;
    double height = 0;
    double widest = 0;
    qint64 rows = 0;
    // The first pass only measures, as y cannot start at the top until the total height is known.
    // Four pages with page 0 alone give starts -1, 1 and 3, so three rows.
    for (qint64 start = firstStart; start < count; start += 2, ++rows) {
        double rowHeight = 0;
        for (const qint64 index : {start, start + 1})
            if (exists(index)) {
                rowHeight = std::max(rowHeight, pageSize(index).height());
                widest = std::max(widest, pageSize(index).width());
            }
        height += rowHeight;
    }
    height += kPageGap * double(rows - 1);
    // Twice the widest single page leaves room for any pair, so pages 612 and 800 wide give 1606
    // without margins.
    m_columnBounds = QRectF(0, 0, 2 * widest + kPageGap + 2 * m_noteMargin, height);
    m_frames.reserve(size_t(count));
    m_rows.reserve(size_t(rows));
    double y = height;
    for (qint64 start = firstStart; start < count; start += 2) {
        if (start != firstStart)
            y -= kPageGap;
        // The first start may be -1, which is no page; page 0 stands in for it and pairStart still
        // finds the same pair.
        const qint64 first = std::max<qint64>(start, 0);
        const QRectF pair = boundsOfFacingPage(first);
        y -= pair.height();
        // The pair's width lacks the gap: two pages 612 wide give 1224 in a column of 1230, so the
        // offset is 3 and the pages start at 3 and 621.
        const double offset = (m_columnBounds.width() - pair.width()) / 2;
        const qint64 last = std::min(start + 1, count - 1);
        for (qint64 index = first; index <= last; ++index)
            m_frames.push_back(pageFrameInPair(index, offset, y, pair.height()));
        m_rows.push_back({first, last - first + 1, y, y + pair.height()});
    }
}

// --- Frames ---

QRectF PageLayout::bounds() const
{
    if (m_continuous) {
        ensureColumn();
        return m_columnBounds;
    }
    QRectF shown;
    if (pageCount() == 0)
        shown = QRectF(QPointF(), defaultPageSizeWhenNone());
    else if (m_viewState == ViewState::facing)
        shown = boundsOfFacingPage(m_startingPage);
    else
        shown = QRectF(QPointF(), pageSize(m_startingPage));
    // boundsOfFacingPage leaves the gap out, so it is added here. Two pages 612 wide with open
    // margins give 1224 + 6 + 300 + 4 = 1534.
    const double pairGap = m_viewState == ViewState::facing ? kPageGap : 0;
    shown.setWidth(shown.width() + pairGap + 2 * m_noteMargin + kBoundsWidening);
    return shown;
}

QRectF PageLayout::viewRectForPageNo(qint64 index) const
{
    if (!m_continuous)
        return nonContinuousRect(index);
    ensureColumn();
    if (!exists(index))
        return QRectF(QPointF(), defaultPageSizeWhenNone());
    return m_frames[size_t(index)];
}

QRectF PageLayout::nonContinuousRect(qint64 index) const
{
    // The starting page plays no part: each page is framed as if it were the one shown, so pages
    // of different pairs can have the same frame.
    if (m_viewState == ViewState::facing)
        return pageFrameInPair(index, m_noteMargin, 0, boundsOfFacingPage(index).height());
    return QRectF(QPointF(m_noteMargin, 0), pageSize(index));
}

QList<qint64> PageLayout::pagesInRect(const QRectF &rect) const
{
    QList<qint64> pages;
    if (pageCount() == 0)
        return pages;
    if (!m_continuous) {
        // The starting page is stored unclamped, so 12 in a document of five pages becomes 4 here.
        const qint64 start = std::clamp<qint64>(m_startingPage, 0, pageCount() - 1);
        pages.append(start);
        if (m_viewState == ViewState::facing)
            pages.append(facingPartner(start));
        return pages;
    }
    ensureColumn();
    // With y up, the rectangle's y is its lower edge and this sum its upper one.
    const double top = rect.y() + rect.height();
    // Rows run from the top down: skip those wholly above the rectangle.
    auto row = std::partition_point(m_rows.begin(), m_rows.end(), [top](const Row &r) { return r.minY >= top; });
    // Later rows lie lower, so the loop can stop at the first row wholly below the rectangle. A
    // row's extent is not enough to choose a page, which may be shorter than its row or off to one
    // side, hence the test on each frame.
    for (; row != m_rows.end() && row->maxY > rect.y(); ++row)
        for (qint64 index = row->first; index < row->first + row->count; ++index)
            if (m_frames[size_t(index)].intersects(rect))
                pages.append(index);
    return pages;
}

// --- Conversions ---

QPointF PageLayout::pageConvertPointFromView(qint64 index, QPointF viewPoint) const
{
    // QRectF calls the corner with the smaller y topLeft; with y up that is the page's lower-left
    // corner. The conversion only shifts and applies no zoom.
    return viewPoint - viewRectForPageNo(index).topLeft();
}

QRectF PageLayout::convertRectOnPageNoToView(const QRectF &pageRect, qint64 index) const
{
    return pageRect.translated(viewRectForPageNo(index).topLeft());
}

QPointF PageLayout::specCenter() const
{
    if (pageCount() == 0)
        return {};
    const QSizeF size = pageSize(std::clamp<qint64>(m_startingPage, 0, pageCount() - 1));
    return {size.width() / 2, size.height() / 2};
}

qint64 PageLayout::pageHoldingPoint(qint64 count, const std::function<QRectF(qint64)> &frame, QPointF point)
{
    // Edges count as inside, so a point on an edge shared by two frames belongs to the later page.
    for (qint64 i = count - 1; i >= 0; --i) {
        const QRectF r = frame(i);
        if (point.x() >= r.left() && point.x() <= r.right() && point.y() >= r.top() && point.y() <= r.bottom())
            return i;
    }
    // Scanning from the last page, only a strictly smaller distance wins: ties go to the later page.
    float best = 10000;
    qint64 nearest = 0;
    for (qint64 i = count - 1; i >= 0; --i) {
        // Distance runs to centres, not edges. In the middle of the gap between pages 792 and 100
        // high, the centres are 399 and 53 away, so the short page wins.
        const float d = float(RZGraphicsUtil::distance(frame(i).center(), point));
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    return nearest;
}

qint64 PageLayout::selectedPageAtPoint(QPointF viewPoint) const
{
    if (pageCount() == 0)
        return 0;
    if (m_continuous)
        return pageHoldingPoint(pageCount(), [this](qint64 i) { return viewRectForPageNo(i); }, viewPoint);
    const qint64 first = std::clamp<qint64>(m_startingPage, 0, pageCount() - 1);
    if (m_viewState != ViewState::facing)
        return first;
    const qint64 partner = facingPartner(first);
    const QRectF firstFrame = viewRectForPageNo(first);
    const QRectF partnerFrame = viewRectForPageNo(partner);
    // Equal frames mean there is no partner, as facingPartner then returned the page itself; true
    // partners sit in different slots.
    if (firstFrame == partnerFrame)
        return first;
    const float toFirst = float(RZGraphicsUtil::distance(firstFrame.center(), viewPoint));
    const float toPartner = float(RZGraphicsUtil::distance(partnerFrame.center(), viewPoint));
    return toPartner < toFirst ? partner : first;
}
