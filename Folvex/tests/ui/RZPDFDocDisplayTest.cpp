/*
 * Drives a page view widget through a real window and checks what it lays out, scrolls, zooms,
 * paints and reports. A test starts from a PDF built in memory, which show() opens, hands to the
 * display and puts on screen. It then acts through keys, mouse events or direct calls, and reads
 * the result from the scroll bars, the layout or a grab of the viewport. Images arrive some time
 * after a paint asks for them, so a test that depends on one waits with eventually() or
 * settleTiles() before looking at pixels. Points pass through three spaces: a page's own, the view
 * space in which the layout places the pages, and the viewport's pixels.
 */
#include "model/ModelFixtures.h"
#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "render/RZPDFBackgroundPageRenderer.h"
#include "support/PdfBuilder.h"
#include "ui/pageview/RZPDFDocDisplay.h"

#include <QBPDFKit/annotations/QBPDFAnnotationLink.h>
#include <QBPDFKit/navigation/QBPDFDestination.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QFile>
#include <QMouseEvent>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Qt's limit on a widget's height.
constexpr int widgetHeightLimit = 16'777'215;
// The default patience for waits on rendering. A wait ends as soon as its condition holds, so a
// large value costs time only when a test is failing.
constexpr int slowMs = 20'000;

// The order of the members matters: the display is built with a reference to the renderer, so the
// renderer is declared first and, as members are destroyed in reverse, outlives it.
class RZPDFDocDisplayTest : public ::testing::Test
{
protected:
    // Returns once the window is exposed. The ASSERT in here leaves only this helper, so after a
    // failed wait the calling test still runs on.
    void show(const QByteArray &pdf, QSize size = {600, 800})
    {
        // Kept so that a test can write the very same bytes to disk for another program to read.
        m_pdf = pdf;
        document = ModelFixtures::opened(pdf);
        display.resize(size);
        display.setDocument(document);
        display.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&display));
    }
    QScrollBar *vertical() { return display.verticalScrollBar(); }
    QScrollBar *horizontal() { return display.horizontalScrollBar(); }
    QPointF sightCentre() { return QRectF(display.viewport()->rect()).center(); }
    // Where the view point lies in the viewport.
    QPointF onViewport(const QPointF &viewPoint) { return display.viewToViewport().map(viewPoint); }
    // The view point of a point of the page's space.
    QPointF viewPointOnPage(qint64 index, const QPointF &inPage)
    {
        // View space is y up, while QRectF calls its smallest y the top. So topLeft() is the
        // page's lower left corner on screen, and adding a point counted from there needs no flip:
        // {0, 500} lies 500 points above the page's bottom edge.
        return display.layout().viewRectForPageNo(index).topLeft() + inPage;
    }
    // Waits until the first page is as sharp as it will get. The page's image alone is not enough,
    // since the zoomed tiles are drawn after it: no tile render may be scheduled, noted or pending
    // either. It looks at page 0 only, so it suits tests that stay on that page.
    void settleTiles()
    {
        const ZoomedTileCache &tiles = display.tileCache();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return display.hasImage(0) && !tiles.isRenderScheduled() && tiles.notedCount() == 0
                    && tiles.pendingCount() == 0;
            },
            slowMs));
    }

    RZPDFBackgroundPageRenderer renderer;
    RZPDFDocDisplay display{renderer};
    std::shared_ptr<RZPDFDocument> document;
    QByteArray m_pdf;
};

// QtTest's QTRY macros do not fail a GoogleTest test (they only leave it): wait with this instead.
bool eventually(const std::function<bool()> &condition, int ms = slowMs)
{
    // Runs the event loop while it waits, so renders can be delivered meanwhile, and gives false
    // on a timeout for the caller's ASSERT or EXPECT to report.
    return QTest::qWaitFor(condition, ms);
}

// Tells drawn text from blank paper: a pixel counts when its grey value is below 60 of 255, so
// light antialiased edges and pale backgrounds are left out.
int darkPixels(const QImage &image)
{
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 60;
    return dark;
}

} // namespace

TEST_F(RZPDFDocDisplayTest, TwoThousandPagesScrollAsVirtualContent)
{
    show(ModelFixtures::pages(2000));
    EXPECT_FALSE(display.allPageSizesKnown()) << "the first sight needs only its own pages' sizes";
    const QSizeF bounds = display.layout().bounds().size();
    // The range is the height of the content in pixels less one viewport, so the maximum puts the
    // last line of the content at the bottom of the sight.
    EXPECT_EQ(vertical()->maximum(), qRound(bounds.height() * display.zoom()) - display.viewport()->height());
    // Scrolling must come from moving the drawing, not from a child widget as tall as the
    // document, which Qt could not size once it passed its limit.
    for (const QWidget *widget : display.findChildren<QWidget *>())
        EXPECT_LT(widget->height(), widgetHeightLimit);
    EXPECT_EQ(display.pagesInSight().front(), 0);
    display.viewport()->grab();
    // The grab paints at once and so makes the requests. The bound keeps a long document from
    // queueing all of its pages for rendering.
    EXPECT_LE(display.pendingRequests(), display.pagesInSight().size() + 1) << "only the sight and the page after it";
    ASSERT_TRUE(eventually([&] { return display.hasImage(0); }));
    EXPECT_GT(darkPixels(display.viewport()->grab().toImage()), 100);

    display.setFocus();
    QTest::keyClick(&display, Qt::Key_End);
    EXPECT_EQ(display.pagesInSight().back(), 1999);
    ASSERT_TRUE(eventually([&] { return display.hasImage(1999); }));
    EXPECT_GT(darkPixels(display.viewport()->grab().toImage()), 100);

    QTest::keyClick(&display, Qt::Key_Home);
    EXPECT_EQ(vertical()->value(), 0);
    QTest::keyClick(&display, Qt::Key_PageDown);
    EXPECT_EQ(vertical()->value(), display.viewport()->height());
    QTest::keyClick(&display, Qt::Key_PageUp);
    EXPECT_EQ(vertical()->value(), 0);
    // The remaining page sizes are read while the event loop runs. Learning them may change the
    // layout below the sight, but must not move the scroll position.
    ASSERT_TRUE(eventually([&] { return display.allPageSizesKnown(); }));
    EXPECT_EQ(vertical()->value(), 0) << "reading the other sizes left the sight where it was";
}

TEST_F(RZPDFDocDisplayTest, KeysScrollByLinesTowardWhatTheyNameAndZoomAboutTheCentre)
{
    show(ModelFixtures::pages(3), {400, 300});
    display.setFocus();
    struct Case
    {
        Qt::Key key;
        QPoint moved; // scroll bar steps, in line lengths
    };
    // Starting from the middle leaves room on both sides. At an end of the range the step would be
    // cut short and the difference would not be a full line.
    horizontal()->setValue(horizontal()->maximum() / 2);
    vertical()->setValue(vertical()->maximum() / 2);
    for (const Case &each : {Case{Qt::Key_Down, {0, 1}}, Case{Qt::Key_Up, {0, -1}}, Case{Qt::Key_Right, {1, 0}},
                             Case{Qt::Key_Left, {-1, 0}}}) {
        const QPoint before(horizontal()->value(), vertical()->value());
        QTest::keyClick(&display, each.key);
        // A line is 14 pixels at zoom 1, so Down with {0, 1} must change the bars by (0, 14) and
        // Left with {-1, 0} by (-14, 0).
        EXPECT_EQ(QPoint(horizontal()->value(), vertical()->value()) - before, each.moved * 14) << each.key;
    }
    // Five pixels are left where a line needs 14, so the step is cut to the 5 that remain. The
    // second key press then has nowhere to go.
    vertical()->setValue(vertical()->maximum() - 5);
    QTest::keyClick(&display, Qt::Key_Down);
    EXPECT_EQ(vertical()->value(), vertical()->maximum()) << "a short line before the end scrolls to the end";
    QTest::keyClick(&display, Qt::Key_Down);
    EXPECT_EQ(vertical()->value(), vertical()->maximum());

    // Taken in view space, which does not scale with the zoom, so the centres before and after can
    // be compared directly. The small tolerance covers the scroll bars' whole pixels.
    const QPointF centre = display.visibleRect().center();
    QTest::keyClick(&display, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(display.zoom(), 1.1f);
    EXPECT_LE((display.visibleRect().center() - centre).manhattanLength(), 2) << "the centre stays";
    // The line length follows the zoom: 14 * 1.1 = 15.4, rounded to 15 pixels.
    EXPECT_EQ(vertical()->singleStep(), qRound(14 * 1.1));
    QTest::keyClick(&display, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(display.zoom(), 1.0f);
    // Values out of range are brought to the nearest limit, not refused: 20 becomes 16 and 0.1
    // becomes 0.15.
    display.setZoom(20);
    EXPECT_FLOAT_EQ(display.zoom(), 16);
    display.setZoom(0.1f);
    EXPECT_FLOAT_EQ(display.zoom(), 0.15f);
}

TEST_F(RZPDFDocDisplayTest, TheZoomToolsRectangleComesToTheMiddleAndFitsTheSight)
{
    show(ModelFixtures::pages(3), {400, 300});
    // A separate model works out the zoom from the same rectangle and viewport size, so the
    // display is checked against the zoom rule without repeating its formula here.
    ZoomModel expected;
    // Wider than tall: the width fills the sight; then taller than wide: the height does.
    for (const QRectF &inPage : {QRectF(100, 500, 200, 50), QRectF(300, 200, 40, 100)}) {
        // Only the corner needs moving into view space; the size is the same in both. In a sight
        // of about 400 by 300, the first rectangle allows 400 / 200 = 2 across and 300 / 50 = 6
        // down, so its width decides. The second allows 10 across and 3 down, so its height does.
        const QRectF rect(viewPointOnPage(0, inPage.topLeft()), inPage.size());
        expected.zoomToRect(rect, display.viewport()->size());
        display.zoomToRect(rect);
        EXPECT_FLOAT_EQ(display.zoom(), expected.zoom());
        EXPECT_LE((display.visibleRect().center() - rect.center()).manhattanLength(), 2);
    }
}

TEST_F(RZPDFDocDisplayTest, TheZoomToolsRectangleRoundAPageCornerBringsThatCornerIntoSight)
{
    show(ModelFixtures::pages(3), {400, 300});
    const QRectF first = display.layout().viewRectForPageNo(0);
    const QRectF last = display.layout().viewRectForPageNo(2);
    // View space is y up: a page's top is its rectangle's bottom.
    for (const QPointF corner : {QPointF(first.left(), first.bottom()), QPointF(last.right(), last.top())}) {
        // Both corners start from the same low zoom, so the second pass does not inherit the
        // close-up left by the first.
        display.setZoom(0.5f);
        display.scrollToCenterOnPoint(corner);
        // The corner is the middle of a 40 by 30 rectangle, so three quarters of it lie off the
        // page. Zooming has to reach the corner even though there is little or no content beyond
        // it to scroll to.
        const QRectF rect(corner - QPointF(20, 15), QSizeF(40, 30));
        ZoomModel expected;
        expected.zoomToRect(rect, display.viewport()->size());
        display.zoomToRect(rect);
        EXPECT_FLOAT_EQ(display.zoom(), expected.zoom());
        // Within a pixel: the scroll bars count whole ones.
        const double pixel = 1 / display.zoom();
        EXPECT_TRUE(display.visibleRect().adjusted(-pixel, -pixel, pixel, pixel).contains(corner))
            << corner.x() << ", " << corner.y();
    }
}

TEST_F(RZPDFDocDisplayTest, ContentSmallerThanTheSightIsCentredAndResizingKeepsTheMiddle)
{
    show(ModelFixtures::pages(1), {1000, 1000});
    const QRectF page = display.layout().viewRectForPageNo(0);
    const QPointF middle = onViewport(page.center());
    EXPECT_NEAR(middle.x(), sightCentre().x(), 3);
    EXPECT_NEAR(middle.y(), sightCentre().y(), 1);
    EXPECT_EQ(vertical()->maximum(), 0);
    EXPECT_TRUE(eventually([&] { return !vertical()->isVisible(); })) << "nothing to scroll up or down";
    EXPECT_TRUE(horizontal()->isVisible()) << "the horizontal scroll bar stays";

    // At this zoom the page is larger than the sight, so there is a scroll position to lose. The
    // resize must then hold the middle, not the top left corner.
    display.setZoom(4);
    const QPointF kept = display.visibleRect().center();
    display.resize(700, 600);
    EXPECT_LE((display.visibleRect().center() - kept).manhattanLength(), 2);
}

TEST_F(RZPDFDocDisplayTest, ZoomingDropsTheZoomedCacheAndTheRendersOnTheWay)
{
    show(ModelFixtures::pages(1));
    display.viewport()->grab(); // drawing the page asks for its image
    ASSERT_EQ(display.pendingRequests(), 1);
    const qint64 seq = display.renderingSeq();
    // Dropping the cache moves the sequence number on by one and forgets the open requests. The
    // number wraps at 1000, so 999 is followed by 0, which is why the expectations use the
    // remainder.
    display.removeZoomedCache();
    EXPECT_EQ(display.renderingSeq(), (seq + 1) % 1000);
    EXPECT_EQ(display.pendingRequests(), 0);
    // A zoom drops the cache exactly once more, hence two steps from the first number.
    display.zoomIn();
    EXPECT_EQ(display.renderingSeq(), (seq + 2) % 1000);
    ASSERT_TRUE(eventually([&] { return display.hasImage(0); })); // the next drawing asks again
}

TEST_F(RZPDFDocDisplayTest, AZoomedViewBecomesAsSharpAsTheRendererAtThatResolution)
{
    const QString pdftoppm = QStandardPaths::findExecutable(u"pdftoppm"_s);
    if (pdftoppm.isEmpty())
        GTEST_SKIP() << "pdftoppm is not installed";
    show(ModelFixtures::pages(1), {500, 400});
    // At zoom 1 a point is a pixel, which is 72 dots per inch. Zoom 4 therefore matches the 288
    // given to pdftoppm below, and the two images can be compared pixel by pixel without scaling.
    display.setZoom(4);
    display.scrollToCenterOnPoint(viewPointOnPage(0, {150, 610})); // the page's text
    // Without this wait the grab could catch the page's coarser image stretched to the zoom,
    // before the sharp tiles replace it.
    settleTiles();
    const QImage shot = display.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);

    QTemporaryDir dir;
    QFile file(dir.filePath(u"page.pdf"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(m_pdf);
    // Closing writes out what is still buffered; the other process would otherwise read a file
    // that is cut short.
    file.close();
    ASSERT_EQ(QProcess::execute(pdftoppm, {u"-r"_s, u"288"_s, u"-png"_s, file.fileName(), dir.filePath(u"peer"_s)}), 0);
    const QImage peer = QImage(dir.filePath(u"peer-1.png"_s)).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(peer.isNull());

    const QRectF frame = display.layout().viewRectForPageNo(0);
    // The page's upper left corner on screen. With y up in view space the top edge is at y +
    // height, so frame.topLeft() would give the bottom edge instead.
    const QPoint corner = onViewport({frame.x(), frame.y() + frame.height()}).toPoint();
    int compared = 0;
    int differing = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            // Takes a pixel of the sight to the same spot of the whole page. With the corner at
            // (-350, -400), for example, the pixel (0, 0) of the shot is compared with (350, 400)
            // of the peer.
            const QPoint at(x - corner.x(), y - corner.y());
            // Skips what lies off the page, and two pixels along its edges, where the view's own
            // drawing of the border may differ from the peer.
            if (!peer.rect().adjusted(2, 2, -2, -2).contains(at))
                continue;
            ++compared;
            differing += std::abs(qGray(shot.pixel(x, y)) - qGray(peer.pixel(at))) > 48;
        }
    }
    // Guards against passing on nothing: if the page were scrolled away, no pixels would be
    // compared and none would differ.
    ASSERT_GT(compared, 100'000);
    EXPECT_GT(darkPixels(shot), 1000) << "the text is in sight";
    // Fewer than one pixel in 200 may be off by more than 48 grey levels. That leaves room for
    // small differences in antialiasing, but not for blurred or shifted text.
    EXPECT_LT(differing, compared / 200);
}

TEST_F(RZPDFDocDisplayTest, MouseEventsReachTheDispatcherAndTheObserverInPageSpace)
{
    show(ModelFixtures::pages(2));
    std::vector<QPointF> pointer;
    display.setPointerObserver([&](const std::shared_ptr<RZPDFPage> &page, const QPointF &location) {
        EXPECT_EQ(page, document->pageAtIndex(0));
        pointer.push_back(location);
    });
    std::vector<RZPDFDocDisplay::Location> pressed;
    // The dispatcher answers true for what it has dealt with. Here it takes presses and lets other
    // events through, so the release of the click below is not recorded.
    display.setMouseDispatcher([&](QMouseEvent *event, const RZPDFDocDisplay::Location &location) {
        if (event->type() != QEvent::MouseButtonPress)
            return false;
        pressed.push_back(location);
        return true;
    });
    const QPoint onPage = onViewport(viewPointOnPage(0, {100, 742})).toPoint();
    QTest::mouseMove(display.viewport(), onPage);
    // Three points below the bottom edge of page 0 is the gap before page 1. The observer must not
    // be called there, so the count stays at one.
    QTest::mouseMove(display.viewport(), onViewport(viewPointOnPage(0, {100, -3})).toPoint()); // between the pages: nothing
    ASSERT_EQ(pointer.size(), 1u);
    EXPECT_NEAR(pointer[0].x(), 100, 1);
    EXPECT_NEAR(pointer[0].y(), 742, 1);
    QTest::mouseClick(display.viewport(), Qt::LeftButton, {}, onPage);
    ASSERT_EQ(pressed.size(), 1u);
    EXPECT_EQ(pressed[0].pageIndex, 0);
    // Still counted up from the page's bottom, as the point was given. The tolerance of 1 is for
    // rounding the position to a whole pixel.
    EXPECT_NEAR(pressed[0].inPage.y(), 742, 1);
}

TEST_F(RZPDFDocDisplayTest, EachPageIsReportedShownOnceAndTheNearestToTheCentreIsFollowed)
{
    std::vector<qint64> shown;
    // Set before show(), as the first paint already reports page 0 and would be missed otherwise.
    display.setPageShownHook([&](const std::shared_ptr<RZPDFPage> &page) { shown.push_back(page->pdfPage()->pageIndex()); });
    QList<qint64> closest;
    QObject::connect(&display, &RZPDFDocDisplay::startingPageInViewChanged, [&](qint64 index) { closest.append(index); });
    show(ModelFixtures::pages(5), {600, 500});
    display.viewport()->grab();
    // A second paint of the same sight must not report the page again.
    display.viewport()->grab();
    EXPECT_EQ(shown, std::vector<qint64>{0});
    display.goToPage(3);
    display.viewport()->grab();
    // Pages 1 and 2 were jumped over without being painted, so they are not reported.
    EXPECT_EQ(shown, (std::vector<qint64>{0, 3}));
    EXPECT_EQ(closest, (QList<qint64>{0, 3}));
    display.scrollLineDown(); // still nearest page 3
    EXPECT_EQ(closest.size(), 2);
}

TEST_F(RZPDFDocDisplayTest, OnePageAtATimePagesWithinATallPageThenTurnsIt)
{
    show(ModelFixtures::pages(3), {600, 500});
    display.setContinuousScrolling(false);
    display.setFocus();
    EXPECT_EQ(display.pagesInSight(), QList<qint64>{0});
    QTest::keyClick(&display, Qt::Key_PageDown);
    EXPECT_EQ(display.layout().startingPageInView(), 0) << "the page is taller than the sight: paged within it";
    EXPECT_GT(vertical()->value(), 0);
    // Page Down turns the page only from the very end of the current one, so the test goes there
    // first.
    vertical()->setValue(vertical()->maximum());
    QTest::keyClick(&display, Qt::Key_PageDown);
    EXPECT_EQ(display.pagesInSight(), QList<qint64>{1});
    EXPECT_EQ(vertical()->value(), 0) << "the next page from its top";
    QTest::keyClick(&display, Qt::Key_PageUp);
    EXPECT_EQ(display.pagesInSight(), QList<qint64>{0});
    EXPECT_EQ(vertical()->value(), vertical()->maximum()) << "the page before from its bottom";
    // The sight is at the bottom of page 0 here, so paging up has room within the page and must
    // not turn it.
    QTest::keyClick(&display, Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_EQ(display.pagesInSight(), QList<qint64>{0}) << "Shift-Space pages up as Page Up does";
    QTest::keyClick(&display, Qt::Key_Space);
    EXPECT_GT(vertical()->value(), 0) << "Space pages down as Page Down does";
    QTest::keyClick(&display, Qt::Key_End);
    EXPECT_EQ(display.pagesInSight(), QList<qint64>{2});
    QTest::keyClick(&display, Qt::Key_Home);
    EXPECT_EQ(display.pagesInSight(), QList<qint64>{0});
    EXPECT_TRUE(display.navigation().canGoBack()) << "first and last page are recorded like links";
}

TEST_F(RZPDFDocDisplayTest, ADestinationBringsItsTopToTheTopOfTheSightAtAnyZoomThroughTheHistory)
{
    for (const bool continuous : {true, false}) {
        // A link on the first page to an XYZ view 500 points up the third page (792 points tall).
        PdfBuilder pdf = PdfBuilder::withPages(3);
        pdf.set(20, "<< /Type /Annot /Subtype /Link /Rect [10 10 100 30] /Dest [8 0 R /XYZ 0 500 null] >>");
        // Replaces the first page's object with one that carries the link. In these built files
        // the pages are objects 4, 6 and 8, each followed by its content, so the destination 8 is
        // the third page.
        pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R /Annots [20 0 R] >>");
        show(pdf.build(), {600, 500});
        display.setContinuousScrolling(continuous);
        // The null in the XYZ view means keep the current zoom. Using 2 rather than 1 shows up a
        // mix of points and pixels, which would go unnoticed at zoom 1.
        display.setZoom(2.0f);
        // The link is the last entry of the page's imprints. The cast gives null if some other
        // kind is there, which the next line catches.
        const auto link = std::dynamic_pointer_cast<QBPDFAnnotationLink>(document->pageAtIndex(0)->imprints()->back()->pdfImprint());
        ASSERT_TRUE(link && link->destination());
        const auto destination = link->destination();
        display.gotoDestination(*destination);
        EXPECT_EQ(display.layout().startingPageInView(), 2);
        // Takes the viewport's top left pixel back to view space, to see which height on the page
        // the sight begins at.
        const QPointF top = display.viewToViewport().inverted().map(QPointF(0, 0));
        EXPECT_NEAR(top.y(), viewPointOnPage(2, {0, 500}).y(), 1.0) << continuous;
        display.navigateBack();
        EXPECT_EQ(display.layout().startingPageInView(), 0) << "the jump went onto the history";
        EXPECT_TRUE(display.canNavigateForward());
    }
}

// Scrolled through the column, the page in view is the one a jump leaves: Back returns to it,
// and Back is offered while it has somewhere to go.
TEST_F(RZPDFDocDisplayTest, BackAfterAJumpReturnsToThePageScrolledTo)
{
    show(ModelFixtures::pages(8), {600, 500});
    display.setContinuousScrolling(true);
    display.zoomToWidth();
    EXPECT_FALSE(display.canNavigateBack()) << "nothing above the first page";
    display.navigateBack();
    EXPECT_EQ(display.pageInView(), 0) << "Back with an empty history at the top does nothing";
    display.goToPage(3);
    display.goToPage(1);
    ASSERT_EQ(display.pageInView(), 1);
    EXPECT_TRUE(display.canNavigateBack()) << "paging up is possible";
    // Following a link records the page being left, which is page 1, so Back must return there and
    // not to page 3 visited before it.
    display.followLinkToPage(5);
    EXPECT_EQ(display.pageInView(), 5);
    display.navigateBack();
    EXPECT_EQ(display.pageInView(), 1);
    EXPECT_TRUE(display.canNavigateForward());
    // Scrolling alone moves the page in view too.
    display.scrollByPoints(0, -3 * 800.0);
    const qint64 scrolledTo = display.pageInView();
    EXPECT_GT(scrolledTo, 1);
    // The jump has to record the page in view at this moment. Had it used the target of the last
    // jump, Back would land on page 1.
    display.followLinkToPage(7);
    display.navigateBack();
    EXPECT_EQ(display.pageInView(), scrolledTo);
}

TEST_F(RZPDFDocDisplayTest, FacingPairsFitTheSightTheFirstTimeAndMarginsKeepWhatIsInSight)
{
    show(ModelFixtures::pages(4), {900, 700});
    // State 1 is the facing layout. Entering it for the first time also chooses the fit to a whole
    // page, as checked next.
    display.setViewState(1);
    EXPECT_EQ(display.zoomModel().zoomToFit(), ZoomModel::Fit::page);
    const QList<qint64> sight = display.pagesInSight();
    ASSERT_GE(sight.size(), 2);
    const QRectF left = display.layout().viewRectForPageNo(0);
    const QRectF right = display.layout().viewRectForPageNo(1);
    EXPECT_EQ(left.y(), right.y());
    EXPECT_LT(left.x(), right.x());
    const QRectF pair = left.united(right);
    EXPECT_TRUE(display.visibleRect().contains(pair)) << "the pair fits";

    display.setZoom(2);
    EXPECT_EQ(display.zoomModel().zoomToFit(), ZoomModel::Fit::none);
    // The margin changes the layout, so the page's rectangle may move. The same page point is
    // therefore looked up again afterwards, and its place on screen is what must hold.
    const QPointF before = onViewport(viewPointOnPage(0, {300, 400}));
    display.needsCommentSpace();
    EXPECT_EQ(display.layout().noteMargin(), PageLayout::kCommentMargin);
    EXPECT_LE((onViewport(viewPointOnPage(0, {300, 400})) - before).manhattanLength(), 2);
}

TEST_F(RZPDFDocDisplayTest, FittingTheWidthHoldsWhileTheViewIsResized)
{
    show(ModelFixtures::pages(2), {500, 400});
    display.zoomToWidth();
    // Fitting means no wider than the viewport, yet within a tenth of it: at 500 pixels the drawn
    // width must lie above about 454. The upper bound alone would accept a tiny page. Sizes are
    // read anew at each call, so it can be asked again after a resize.
    const auto fits = [&] {
        const double drawn = display.layout().bounds().width() * display.zoom();
        return drawn <= display.viewport()->width() && drawn * 1.1 > display.viewport()->width();
    };
    EXPECT_TRUE(fits());
    display.resize(900, 400);
    EXPECT_TRUE(fits());
    // The zoom now suits a view of about 900 pixels and a little more, so if it is kept, the
    // content is far too wide once the view is 500.
    display.zoomIn();
    display.resize(500, 400);
    EXPECT_FALSE(fits()) << "a zoom by hand ends the fitting";
}

TEST_F(RZPDFDocDisplayTest, AChangedPageIsDrawnAgainFromANewImage)
{
    // Counts the view's paints.
    class PaintCounter : public QObject
    {
    public:
        int paints = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            paints += event->type() == QEvent::Paint;
            // Lets the event go on to the viewport; true would swallow the paints that are being
            // counted.
            return false;
        }
    } counter;
    display.viewport()->installEventFilter(&counter);
    show(ModelFixtures::pages(1));
    ASSERT_TRUE(eventually([&] { return display.hasImage(0) && display.pendingRequests() == 0; }));
    // Paints can still follow the arrival of the last image. The first pause lets them pass, and
    // the second proves that the view does not keep repainting itself.
    QTest::qWait(100);
    const int settled = counter.paints;
    QTest::qWait(100);
    ASSERT_EQ(counter.paints, settled) << "nothing paints while nothing changes";
    document->pageAtIndex(0)->setNeedsCacheRefresh(true); // what a content change does
    // The flag marks the page's image as out of date and this call tells the view. The paint shows
    // that it reacted, and the cleared flag that the page was taken up for a new image.
    document->somePagesChanged({});
    ASSERT_TRUE(eventually([&] { return counter.paints > settled; }, 1000));
    ASSERT_TRUE(eventually([&] { return !document->pageAtIndex(0)->needsCacheRefresh(); }));
}

TEST_F(RZPDFDocDisplayTest, DamagedPagesAndEmptyDocumentsStillShow)
{
    PdfBuilder pdf = PdfBuilder::withPages(3);
    pdf.set(6, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 0 0] /Contents 7 0 R >>"); // page 2: no area
    pdf.setStream(7, "", "this is not content");
    show(pdf.build(), {700, 2000});
    const QRectF damaged = display.layout().viewRectForPageNo(1);
    EXPECT_GT(damaged.width() * damaged.height(), 100'000) << "laid out at a default size";
    // The damaged page must come to an image as well; otherwise the view would wait for it without
    // end.
    ASSERT_TRUE(eventually([&] { return display.hasImage(0) && display.hasImage(1) && display.hasImage(2); }));
    const QImage shot = display.viewport()->grab().toImage();
    // The rectangle's centre is the same point whichever way y runs, so no flip is needed to find
    // it on screen.
    EXPECT_GT(qGray(shot.pixel(onViewport(damaged.center()).toPoint())), 240) << "blank where it cannot be drawn";
    EXPECT_GT(darkPixels(shot), 200) << "the other pages are drawn";

    display.setDocument(RZPDFDocument::create()); // no pages
    const QImage empty = display.viewport()->grab().toImage();
    EXPECT_EQ(display.pagesInSight(), QList<qint64>{});
    // With no pages there is no last page to go to and nothing to scroll. These keys, and the
    // paint without a document below, pass by not crashing.
    QTest::keyClick(&display, Qt::Key_End);
    QTest::keyClick(&display, Qt::Key_PageDown);
    EXPECT_LT(darkPixels(empty), 10);
    display.setDocument(nullptr);
    display.viewport()->grab();
}

TEST_F(RZPDFDocDisplayTest, ADocumentReopensWhereItWasLeft)
{
    show(ModelFixtures::pages(40), {600, 500});
    display.setZoom(1.5f);
    display.goToPage(25);
    // Moves off the exact top of the page, so that the saved place is not just a page's beginning.
    display.scrollLineDown();
    const ViewSettings left = display.viewSettings();
    EXPECT_EQ(left.startPage, 25);
    EXPECT_FLOAT_EQ(left.zoom, 1.5f);

    // A second view on the same document and renderer while the first is still open. It shares no
    // view state with it, so what it shows can only come from the settings applied.
    RZPDFDocDisplay again(renderer);
    again.resize(600, 500);
    again.setDocument(document);
    again.show();
    again.applyViewSettings(left);
    EXPECT_FLOAT_EQ(again.zoom(), 1.5f);
    EXPECT_EQ(again.pageClosestToCenter(), 25);

    ViewSettings facingFit = left;
    facingFit.viewState = 1;
    // The settings hold the fit as a plain number, hence the cast. They still carry the zoom of
    // 1.5, but the fit has to win over it, which the widths below check.
    facingFit.zoomToFit = quint32(ZoomModel::Fit::width);
    again.applyViewSettings(facingFit);
    EXPECT_EQ(again.layout().viewState(), ViewState::facing);
    const double drawn = again.layout().bounds().width() * again.zoom();
    EXPECT_LE(drawn, again.viewport()->width()) << "still fitting the width";
    EXPECT_GT(drawn * 1.1, again.viewport()->width());
}
