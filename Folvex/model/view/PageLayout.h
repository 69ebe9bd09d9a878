#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <functional>
#include <optional>
#include <vector>

class RZPDFDocument;
class RZPDFPage;

// How the page view shows its pages: one at a time or side by side in pairs.
enum class ViewState : qint32 { single = 0, facing = 1 };

// Where every page lies in the page view's space (y up, one unit a PDF point; the view's frame
// is these bounds scaled by the zoom) and how large that space is: pages in one continuous
// column or one page (or pair) at a time, single or facing, page one paired or alone, left to
// right or right to left, with or without the comment margins.
//
// Page sizes are told to the layout as they are read; a page whose size is not known yet takes
// page 0's (or the default size), so a document of thousands of pages lays out at once and
// settles as sizes arrive. Continuous frames are rebuilt once per change, lazily and in linear
// time; finding the pages in a rectangle is a binary search over the rows.
//
// A plain value; main thread (not thread-safe).
class PageLayout
{
public:
    // Between the two pages of a pair and between pages or rows.
    static constexpr double kPageGap = 6;
    // The bounds' width is widened by this after the pages are placed.
    static constexpr double kBoundsWidening = 4;
    // The comment margin, on each side.
    static constexpr double kCommentMargin = 150;
    // Far past the format's largest page (14,400 units): only damaged boxes reach it, while
    // the few real pages somewhat past that limit still lay out with their own size.
    static constexpr double kLargestPageSide = 200000;
    static QSizeF defaultPageSizeWhenNone() { return {612, 792}; }

    explicit PageLayout(qint64 pageCount = 0);

    // --- Pages and their sizes ---
    qint64 pageCount() const { return qint64(m_sizes.size()); }
    // Sizes of pages that remain are kept; new pages start unknown.
    void setPageCount(qint64 count);
    // The page as shown: its cropped media box turned by its rotation. A size that is zero,
    // negative, not a number or enormous becomes the default size with a logged line.
    void setPageSize(qint64 index, QSizeF size);
    bool isPageSizeKnown(qint64 index) const;
    // The known size; page 0's (else the default) while unknown; the default outside the document.
    QSizeF pageSize(qint64 index) const;
    // Reads the sizes not yet known of the pages at the indexes (outside ones are skipped). A
    // size that differs from the one assumed rebuilds the column on the next question, so tell
    // the sizes of the pages about to be shown in one batch before asking for frames.
    void readPageSizes(const RZPDFDocument &document, const QList<qint64> &indexes);
    void readAllPageSizes(const RZPDFDocument &document);
    // The size of the document's page as the layout wants it told.
    static QSizeF shownSize(const RZPDFPage &page);

    // --- How the pages are shown ---
    ViewState viewState() const { return m_viewState; }
    // Values other than single (0) and facing (1) select single.
    void setViewState(qint32 state);
    bool continuousScrolling() const { return m_continuous; }
    void setContinuousScrolling(bool continuous);
    // Yes: pages pair as (0, 1), (2, 3) …; no: page 0 stands alone, then (1, 2), (3, 4) ….
    bool facingPageOne() const { return m_facingPageOne; }
    void setFacingPageOne(bool facingPageOne);
    bool pagesRightToLeft() const { return m_rightToLeft; }
    void setPagesRightToLeft(bool rightToLeft);
    // 0, or kCommentMargin once a comment needs room beside the pages.
    double noteMargin() const { return m_noteMargin; }
    // Opens the comment margins; false (nothing changes) when they are open already.
    bool needsCommentSpace();
    // The page shown (one at a time) or the first page in view. Not clamped here.
    qint64 startingPageInView() const { return m_startingPage; }
    void setStartingPageInView(qint64 index) { m_startingPage = index; }

    // --- Frames ---
    // The bounds the view must have, at the origin.
    QRectF bounds() const;
    // The page's frame in view space; continuous with an index outside the document: the
    // default size at the origin.
    QRectF viewRectForPageNo(qint64 index) const;
    // The size, at the origin, of the pair that holds the page: both widths side by side and
    // the larger height; a page without partner counts twice its own width.
    QRectF boundsOfFacingPage(qint64 index) const;
    // The pages worth drawing for a rectangle of view space. Continuous: every page, in order,
    // whose frame meets it. Otherwise the starting page (clamped into the document) and, facing,
    // its partner, which is the starting page again when it has none; the rect is not consulted.
    QList<qint64> pagesInRect(const QRectF &rect) const;
    // The other page of the page's pair, clamped into the document.
    qint64 facingPartner(qint64 index) const;

    // --- Conversions between view space and a page's space (origin at its lower-left) ---
    QPointF pageConvertPointFromView(qint64 index, QPointF viewPoint) const;
    QRectF convertRectOnPageNoToView(const QRectF &pageRect, qint64 index) const;
    // Half the size of the starting page ((0, 0) without pages).
    QPointF specCenter() const;

    // --- The page under the pointer ---
    // Continuous: the last page whose frame holds the point, else the one whose centre is
    // nearest. One pair shown: the page of the pair whose centre is strictly nearer, the
    // starting page on a tie. One page shown: the starting page. 0 without pages.
    qint64 selectedPageAtPoint(QPointF viewPoint) const;
    // The continuous rule over any frames, for views laid out otherwise: the last of `count`
    // pages whose frame holds the point, else the one whose centre is nearest (on a tie the
    // later page; page 0 when none is nearer than 10,000 units).
    static qint64 pageHoldingPoint(qint64 count, const std::function<QRectF(qint64)> &frame, QPointF point);

private:
    // One row of the continuous column: its pages [first, first + count) and its vertical extent.
    struct Row
    {
        qint64 first = 0;
        qint64 count = 0;
        double minY = 0;
        double maxY = 0;
    };
    // The pair that holds the page: its left (lower) index, which may be -1 or the last page
    // when the page stands alone.
    qint64 pairStart(qint64 index) const;
    bool exists(qint64 index) const { return index >= 0 && index < pageCount(); }
    void ensureColumn() const;
    void buildSingleColumn() const;
    void buildFacingColumn() const;
    QRectF pageFrameInPair(qint64 index, double offset, double y, double pairHeight) const;
    QRectF nonContinuousRect(qint64 index) const;
    void invalidate() { m_columnValid = false; }

    std::vector<std::optional<QSizeF>> m_sizes;
    ViewState m_viewState = ViewState::single;
    bool m_continuous = true;
    bool m_facingPageOne = true;
    bool m_rightToLeft = false;
    double m_noteMargin = 0;
    qint64 m_startingPage = 0;

    // The continuous column, rebuilt on demand.
    mutable bool m_columnValid = false;
    mutable QRectF m_columnBounds;
    mutable std::vector<QRectF> m_frames;
    mutable std::vector<Row> m_rows;
};
