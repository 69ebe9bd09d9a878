/*
 * Checks how page steps, links and history move the starting page of a paged view. Paging opens a
 * generated document, lays it out from a PagedView and joins both in a Navigation; its run() turns
 * a list of short steps into the list of starting pages that the tables compare. The later tests
 * call Navigation directly, for scrolling within a page, for pages removed while the history still
 * holds them, and for indexes out of range. Page numbers are indexes from 0 throughout.
 */
#include "ModelFixtures.h"

#include "model/document/RZPDFDocument.h"
#include "model/view/Navigation.h"
#include "model/view/PageLayout.h"

#include <gtest/gtest.h>

namespace {

// Pages shown one page (or pair) at a time, from a starting page.
struct PagedView
{
    // The tables below fill these by position, as in {6, facing, true, 3}, so their order must
    // stay.
    int pages;
    ViewState state = ViewState::single;
    bool facingPageOne = true;
    qint64 start = 0;
};

PageLayout pagedLayout(const PagedView &setup)
{
    PageLayout layout(setup.pages);
    // While scrolling is continuous a page step answers scrollView and turns nothing, so the
    // paging tests need it off.
    layout.setContinuousScrolling(false);
    layout.setViewState(qint32(setup.state));
    layout.setFacingPageOne(setup.facingPageOne);
    layout.setStartingPageInView(setup.start);
    return layout;
}

// A document laid out as set up, and its navigation.
class Paging
{
public:
    explicit Paging(const PagedView &setup)
        : document(ModelFixtures::opened(ModelFixtures::pages(setup.pages))), layout(pagedLayout(setup))
    {
    }
    // Runs the steps ("d" down, "u" up, "h" home, "e" end, "b" back, "f" forward, a number: link
    // to that index) and answers the starting page after each.
    QList<qint64> run(const QStringList &steps)
    {
        QList<qint64> pages;
        for (const QString &step : steps) {
            if (step == u"d")
                navigation.pageDown();
            else if (step == u"u")
                navigation.pageUp();
            else if (step == u"h")
                navigation.moveToBeginningOfDocument();
            else if (step == u"e")
                navigation.moveToEndOfDocument();
            else if (step == u"b")
                navigation.goBack();
            else if (step == u"f")
                navigation.goForward();
            else
                navigation.linkForwardToPage(step.toLongLong());
            pages.append(navigation.startingPageInView());
        }
        return pages;
    }

    std::shared_ptr<RZPDFDocument> document;
    PageLayout layout;
    // Declared last, as it is built from the two members above. It sees later changes to `layout`,
    // which the tests below rely on.
    Navigation navigation{layout, document};
};

} // namespace

TEST(Navigation, PagingAndHistoryFollowTheStepTable)
{
    struct Case
    {
        const char *name;
        PagedView setup;
        QStringList steps;
        QList<qint64> expected;
    };
    const ViewState single = ViewState::single;
    const ViewState facing = ViewState::facing;
    // A facing step moves the start by two and is cut short at the ends: from 3 up gives 1, then
    // 0; with four pages, down gives 2, then 3. Back and forward stay put once their side is used
    // up: after 5 and 2, going back gives 5, then 0, and forward gives 5, 2 and 2 again. A link
    // outside the document leaves no history entry, so the "b" after it has nowhere to go.
    const Case cases[] = {
        {"no jump past either end", {3}, {"u", "d", "d", "d", "u", "u", "u"}, {0, 1, 2, 2, 1, 0, 0}},
        {"facing up by pairs", {6, facing, true, 3}, {"u", "u", "u"}, {1, 0, 0}},
        {"facing down to a lone last page", {3, facing}, {"d", "d"}, {2, 2}},
        {"page one alone", {4, facing, false}, {"d", "d", "d", "u", "u"}, {2, 3, 3, 1, 0}},
        {"home and end", {5, single, true, 2}, {"e", "h", "b", "b", "b"}, {4, 0, 4, 2, 2}},
        {"back and forward", {9}, {"5", "2", "b", "b", "f", "f", "f"}, {5, 2, 5, 0, 5, 2, 2}},
        {"a new link empties the forward history", {9}, {"5", "b", "7", "f", "b"}, {5, 0, 7, 7, 0}},
        {"links outside the document do nothing", {3, single, true, 1}, {"3", "-1", "b"}, {1, 1, 1}},
        {"paging records history", {4}, {"d", "d", "b", "b", "f"}, {1, 2, 1, 0, 1}},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        Paging paging(each.setup);
        EXPECT_EQ(paging.run(each.steps), each.expected);
    }
}

TEST(Navigation, PageUpAndDownAreOfferedOnlyWhenTheyTurnAPage)
{
    struct Case
    {
        const char *name;
        PagedView setup;
        bool upOK;
        bool downOK;
    };
    // What counts is whether another row lies ahead, not how many pages are left: two pages with
    // the first alone make two rows, so down is offered on the first.
    const Case cases[] = {
        {"single, first page", {3}, false, true},
        {"single, last page", {3, ViewState::single, true, 2}, true, false},
        {"facing, lone last page ahead", {3, ViewState::facing}, false, true},
        {"facing, last pair", {4, ViewState::facing, true, 3}, true, false},
        {"page one alone, second row ahead", {2, ViewState::facing, false}, false, true},
        {"no pages", {0}, false, false},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        PageLayout layout = pagedLayout(each.setup);
        // No document is passed, so both answers must come from the layout alone.
        const Navigation navigation(layout, {});
        EXPECT_EQ(navigation.isPageUpOK(), each.upOK);
        EXPECT_EQ(navigation.isPageDownOK(), each.downOK);
    }
}

TEST(Navigation, ATallPageScrollsBeforeItTurns)
{
    // The argument is how far down the page the view stands, 0 at its top and 1 at its bottom. The
    // middle page of three leaves room to turn either way.
    Paging paging({3, ViewState::single, true, 1});
    using Step = Navigation::PageStep;
    EXPECT_EQ(paging.navigation.pageDown(0.0), Step::scrollWithinPage) << "from the top, the page's own rest first";
    EXPECT_EQ(paging.navigation.pageDown(0.5), Step::scrollWithinPage);
    EXPECT_EQ(paging.navigation.pageUp(0.5), Step::scrollWithinPage);
    EXPECT_EQ(paging.navigation.pageUp(1.0), Step::scrollWithinPage) << "from the bottom, the page's own top first";
    EXPECT_EQ(paging.navigation.startingPageInView(), 1);
    // 0.995 already counts as the bottom. This turns to page 2, the last, so the next step down
    // stays and the step up returns to page 1.
    EXPECT_EQ(paging.navigation.pageDown(0.995), Step::turned);
    EXPECT_EQ(paging.navigation.pageDown(1.0), Step::stayed);
    EXPECT_EQ(paging.navigation.pageUp(0.0), Step::turned);
    paging.layout.setContinuousScrolling(true);
    EXPECT_EQ(paging.navigation.pageDown(), Step::scrollView);
    EXPECT_EQ(paging.navigation.startingPageInView(), 1);
}

TEST(Navigation, HistorySkipsPagesThatLeftTheDocument)
{
    Paging paging({5});
    paging.run({"3", "1"});
    ASSERT_TRUE(paging.navigation.canGoBack());
    // Page 3 goes; page 4 moves up to index 3.
    paging.document->removePageAtIndex(3);
    // The layout holds a page count of its own and must be told after each removal.
    paging.layout.setPageCount(paging.document->pageCount());
    const auto fourth = paging.document->pageAtIndex(3);
    // The way back held pages 0 and 3. With 3 gone the step lands on 0 at once, and nothing is
    // left behind it.
    EXPECT_TRUE(paging.navigation.goBack()) << "page 3 left; page 0 is still there";
    EXPECT_EQ(paging.navigation.startingPageInView(), 0);
    EXPECT_FALSE(paging.navigation.goBack());
    paging.navigation.clearHistory();
    EXPECT_FALSE(paging.navigation.canGoForward());

    // The history follows a page that moved.
    paging.run({"3", "0"});
    // `fourth` moves from index 3 to 2, with three pages left. A history of bare indexes would
    // still say 3, past the end.
    paging.document->removePageAtIndex(1);
    paging.layout.setPageCount(paging.document->pageCount());
    EXPECT_TRUE(paging.navigation.goBack());
    EXPECT_EQ(paging.document->pageAtIndex(paging.navigation.startingPageInView()), fourth);
}

TEST(Navigation, GoingToAPageClampsAndIgnoresNegativeIndexes)
{
    Paging paging({3});
    EXPECT_FALSE(paging.navigation.gotoPageNo(-4));
    // Clamped to the last page, 2, whereas a link to an index past the end is ignored.
    EXPECT_TRUE(paging.navigation.gotoPageNo(40));
    EXPECT_EQ(paging.navigation.startingPageInView(), 2);
    paging.navigation.setStartingPageInView(-3);
    EXPECT_EQ(paging.navigation.startingPageInView(), 0);
    // The starting page may thus lie outside the document, so it is no proof that a page exists at
    // that index.
    paging.navigation.setStartingPageInView(7);
    EXPECT_EQ(paging.navigation.startingPageInView(), 7) << "no upper clamp when set";
}
