#pragma once

#include <QList>
#include <memory>
#include <optional>

class PageLayout;
class RZPDFDocument;
class RZPDFPage;

// Moving between the pages of the page view: paging up and down (by a page, or by a pair in
// the facing view), going to a page, and the link history that following a link or jumping to
// the first or last page records, with back and forward. The starting page lives in the
// layout; the history holds pages, so it survives pages being inserted or moved, and skips a
// page that has left the document.
//
// Main thread. The layout must outlive it; the document is held weakly, like the view holds it.
class Navigation
{
public:
    // What a page step asks of the view.
    enum class PageStep {
        scrollView,       // continuous scrolling: the view pages its scroll view itself
        scrollWithinPage, // the page is taller than the view: page inside it first
        turned,           // the starting page changed (from a page below: show its bottom; above: its top)
        stayed,           // at the end already: nothing happens, nothing is recorded
    };

    Navigation(PageLayout &layout, std::weak_ptr<const RZPDFDocument> document);

    qint64 startingPageInView() const;
    // Stores the index, negative ones as 0; no upper clamp.
    void setStartingPageInView(qint64 index);

    // A negative index is ignored; others are clamped to the last page. True when the
    // starting page changed.
    bool gotoPageNo(qint64 index);
    // Follows a link: nothing for an index outside the document; otherwise the page left goes
    // onto the back history (also when it is the page linked to), the forward history is
    // emptied and the page is shown. True when the starting page changed.
    bool linkForwardToPage(qint64 index);
    bool moveToBeginningOfDocument() { return linkForwardToPage(0); }
    bool moveToEndOfDocument();
    // Back to the last page left (the one shown goes onto the forward history), and forward
    // again; false when the history has no page still in the document.
    bool goBack();
    bool goForward();
    bool canGoBack() const { return !m_back.isEmpty(); }
    bool canGoForward() const { return !m_forward.isEmpty(); }
    // The height of view space (y up) that brings `top` of page `index` (its space as shown,
    // kept within the page) to the top of the sight, whatever the zoom.
    static double viewTop(const PageLayout &layout, qint64 index, double top);

    // Changing the view state forgets the history.
    void clearHistory();

    // `scrollerValue` is the vertical scroller's position (0 top … 1 bottom) when the step comes
    // from a key or menu and the page can scroll; none from the toolbar, which always turns a
    // page. A page is turned only from its top (up) or its bottom (down); the move records
    // history like a link.
    PageStep pageUp(std::optional<double> scrollerValue = std::nullopt);
    PageStep pageDown(std::optional<double> scrollerValue = std::nullopt);
    // Whether paging would turn to another page.
    bool isPageUpOK() const;
    bool isPageDownOK() const;

private:
    using History = QList<std::weak_ptr<RZPDFPage>>;
    qint64 lastPage() const;
    // The starting page, clamped into the document.
    qint64 shownIndex() const;
    qint64 pageUpTarget() const;
    qint64 pageDownTarget() const;
    // Pops pages off `from` until one is still in the document; the page shown goes onto `to`.
    bool travel(History &from, History &to);
    std::weak_ptr<RZPDFPage> shownPage() const;

    PageLayout &m_layout;
    std::weak_ptr<const RZPDFDocument> m_document;
    History m_back;
    History m_forward;
};
