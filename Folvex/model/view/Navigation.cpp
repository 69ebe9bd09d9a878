/*
 * Moves the layout's starting page and records the moves in two stacks of weak page pointers. Page
 * steps and jumps go through linkForwardToPage, which pushes the page being left and empties the
 * forward stack, while goBack and goForward share travel, which moves entries between the stacks.
 * The layout supplies the page count and the current index, and the document translates between
 * indexes and pages, so both are consulted for each history move.
 */
#include "model/view/Navigation.h"

#include "model/document/RZPDFDocument.h"
#include "model/view/PageLayout.h"

#include <algorithm>

namespace {

// The scroller's value within which a page step pages inside a tall page first.
constexpr double kScrollerTop = 0.01;
constexpr double kScrollerBottom = 0.99;

} // namespace

Navigation::Navigation(PageLayout &layout, std::weak_ptr<const RZPDFDocument> document)
    : m_layout(layout), m_document(std::move(document))
{
}

qint64 Navigation::startingPageInView() const
{
    return m_layout.startingPageInView();
}

void Navigation::setStartingPageInView(qint64 index)
{
    m_layout.setStartingPageInView(std::max<qint64>(index, 0));
}

qint64 Navigation::lastPage() const
{
    return m_layout.pageCount() - 1;
}

qint64 Navigation::shownIndex() const
{
    return std::clamp<qint64>(startingPageInView(), 0, std::max<qint64>(lastPage(), 0));
}

// False also when the clamped index is already the starting page, so a false result does not mean
// the index was refused.
bool Navigation::gotoPageNo(qint64 index)
{
    if (index < 0 || lastPage() < 0)
        return false;
    index = std::min(index, lastPage());
    if (index == startingPageInView())
        return false;
    setStartingPageInView(index);
    return true;
}

// Empty when the document is gone or the layout's index lies past its pages; travel later skips
// such an entry.
std::weak_ptr<RZPDFPage> Navigation::shownPage() const
{
    const auto document = m_document.lock();
    const qint64 index = startingPageInView();
    if (!document || index >= document->pageCount())
        return {};
    return document->pageAtIndex(index);
}

bool Navigation::linkForwardToPage(qint64 index)
{
    if (index < 0 || index > lastPage())
        return false;
    // The page being left must be recorded before gotoPageNo changes the starting index. An index
    // refused above leaves both histories untouched.
    m_forward.clear();
    m_back.append(shownPage());
    return gotoPageNo(index);
}

bool Navigation::moveToEndOfDocument()
{
    return linkForwardToPage(lastPage());
}

// Entries that no longer lead to a page are dropped for good. The result is true once an entry is
// found, even if it is the page already shown.
bool Navigation::travel(History &from, History &to)
{
    const auto document = m_document.lock();
    while (document && !from.isEmpty()) {
        const auto page = from.takeLast().lock();
        const qint64 index = page ? document->indexOfPage(page) : RZPDFDocument::kNotFound;
        if (index == RZPDFDocument::kNotFound || index > lastPage())
            continue;
        to.append(shownPage());
        gotoPageNo(index);
        return true;
    }
    return false;
}

bool Navigation::goBack()
{
    return travel(m_back, m_forward);
}

bool Navigation::goForward()
{
    return travel(m_forward, m_back);
}

void Navigation::clearHistory()
{
    m_back.clear();
    m_forward.clear();
}

qint64 Navigation::pageUpTarget() const
{
    const qint64 step = m_layout.viewState() == ViewState::facing ? 2 : 1;
    return std::max<qint64>(shownIndex() - step, 0);
}

qint64 Navigation::pageDownTarget() const
{
    const qint64 step = m_layout.viewState() == ViewState::facing ? 2 : 1;
    // With 10 pages in the facing view, index 8 gives min(10, 9) = 9. The outer max turns the -1
    // of an empty document into 0.
    return std::max<qint64>(std::min(shownIndex() + step, lastPage()), 0);
}

Navigation::PageStep Navigation::pageUp(std::optional<double> scrollerValue)
{
    if (m_layout.continuousScrolling())
        return PageStep::scrollView;
    if (scrollerValue && *scrollerValue > kScrollerTop)
        return PageStep::scrollWithinPage;
    if (!isPageUpOK())
        return PageStep::stayed;
    linkForwardToPage(pageUpTarget());
    return PageStep::turned;
}

Navigation::PageStep Navigation::pageDown(std::optional<double> scrollerValue)
{
    if (m_layout.continuousScrolling())
        return PageStep::scrollView;
    if (scrollerValue && *scrollerValue < kScrollerBottom)
        return PageStep::scrollWithinPage;
    if (!isPageDownOK())
        return PageStep::stayed;
    linkForwardToPage(pageDownTarget());
    return PageStep::turned;
}

bool Navigation::isPageUpOK() const
{
    return lastPage() >= 0 && startingPageInView() > 0;
}

bool Navigation::isPageDownOK() const
{
    return pageDownTarget() != startingPageInView();
}

// For a page at y 500 with height 800, a top of 900 is held to 800 and gives 1300.
double Navigation::viewTop(const PageLayout &layout, qint64 index, double top)
{
    const QRectF page = layout.viewRectForPageNo(index);
    return page.y() + std::clamp(top, 0.0, page.height());
}
