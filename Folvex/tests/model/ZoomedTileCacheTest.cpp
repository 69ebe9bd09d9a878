#include "ModelFixtures.h"

#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "render/PageImageRequests.h"
#include "render/RZPDFBackgroundPageRenderer.h"
#include "render/ZoomedTileCache.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

constexpr int slowMs = 5000;

// A render function that answers a small image of the job's kind and, while held, waits for
// release (so a test can change things while a render runs).
class HeldRender
{
public:
    // The start is counted and announced before the wait, so a test can learn that a render is
    // under way while it is still held. The wait gives up the mutex, which lets hold and started
    // get in.
    QImage operator()(const RenderJob &job)
    {
        std::unique_lock lock(m_mutex);
        ++m_started;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return !m_held; });
        QImage image(job.kind == RenderJob::Kind::zoomed ? QSize(8, 8) : QSize(612, 792) * job.scale,
                     QImage::Format_RGB32);
        image.fill(Qt::blue);
        return image;
    }
    void hold(bool held)
    {
        std::lock_guard lock(m_mutex);
        m_held = held;
        m_changed.notify_all();
    }
    // Blocks without a time limit and without running the event loop, so the render must already
    // have been requested, as renderNoted does, rather than hang on a timer.
    void waitForStarts(int count)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_started >= count; });
    }
    int started()
    {
        std::lock_guard lock(m_mutex);
        return m_started;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_held = false;
    int m_started = 0;
};

class ZoomedTileCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        document = ModelFixtures::opened(ModelFixtures::pages(2));
        page = document->pageAtIndex(0);
    }
    // An idle renderer may still have left events for this thread; they are handled here, so that
    // a count taken afterwards includes late arrivals.
    void settle()
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return renderer.pendingCount() == 0; }, slowMs));
        QCoreApplication::processEvents();
    }

    // Members are destroyed in reverse order: the cache goes before the renderer it refers to, and
    // the renderer before the function its lambda calls.
    HeldRender render;
    RZPDFBackgroundPageRenderer renderer{2, 64 << 20, [this](const RenderJob &job, RZPDFImager *) { return render(job); }};
    ZoomedTileCache tiles{renderer};
    std::shared_ptr<RZPDFDocument> document;
    std::shared_ptr<RZPDFPage> page;
    // 4 pixels per point: a tile is 128 points, the letter page 5 × 7 tiles.
    static constexpr double scale = 4;
    // Across, 100 to 350 touches columns 0 to 2. Upwards, 100 to 300 lies 492 to 692 below the top
    // of a 792 high page, which is rows 3 to 5.
    const QRectF sight{100, 100, 250, 200}; // meets 3 columns and 3 rows of tiles
};

} // namespace

TEST_F(ZoomedTileCacheTest, PageImagesKeepWithinTheirPixelsAndZoomedViewsWantTiles)
{
    const QSizeF letter(612, 792);
    struct Case
    {
        double scale;
        bool tiles;
    };
    // At scale 2.5 the letter page takes 1530 × 1980 = 3,029,400 pixels and one image still does;
    // at 4 it would take 2448 × 3168 = 7,755,264, and tiles take over.
    for (const Case &each : {Case{0.5, false}, Case{1, false}, Case{2.5, false}, Case{4, true}, Case{16, true}}) {
        EXPECT_EQ(ZoomedTileCache::needsTiles(letter, each.scale), each.tiles) << each.scale;
        const double imageScale = ZoomedTileCache::pageImageScale(letter, each.scale);
        EXPECT_LE(imageScale, each.scale);
        // The factor leaves room for rounding when the scale was worked out from the pixel limit
        // itself.
        EXPECT_LE(letter.width() * imageScale * letter.height() * imageScale, ZoomedTileCache::pageImagePixels * 1.0001);
    }
    EXPECT_FALSE(ZoomedTileCache::needsTiles(QSizeF(0, 0), 16)) << "an empty page has nothing to sharpen";
}

TEST_F(ZoomedTileCacheTest, PaintingNotesMissingTilesOnceAndRendersOnlyAfterItPauses)
{
    QSignalSpy arrived(&tiles, &ZoomedTileCache::tileArrived);
    EXPECT_TRUE(tiles.tiles(page, sight, scale).isEmpty());
    EXPECT_TRUE(tiles.tiles(page, sight, scale).isEmpty());
    EXPECT_EQ(tiles.notedCount(), 9) << "painting the same part twice notes its tiles once";
    EXPECT_TRUE(tiles.isRenderScheduled());
    QTest::qWait(ZoomedTileCache::debounceMs / 2);
    // Moving up by one tile height brings in row 2 and leaves row 5, which stays noted: 9 + 3 =
    // 12. By the next check the first wait would have run out, but the restarted one has not.
    tiles.tiles(page, sight.translated(0, 128), scale); // the sight moved: the wait starts again
    EXPECT_EQ(tiles.notedCount(), 12);
    QTest::qWait(ZoomedTileCache::debounceMs / 2 + 20);
    EXPECT_EQ(render.started(), 0) << "painting never renders, nor does a wait that scrolling cut short";

    ASSERT_TRUE(QTest::qWaitFor([&] { return arrived.count() == 12; }, slowMs));
    EXPECT_EQ(render.started(), 12);
    EXPECT_EQ(tiles.pendingCount(), 0);
    const QList<ZoomedArea> found = tiles.tiles(page, sight, scale);
    EXPECT_EQ(found.size(), 9);
    EXPECT_EQ(tiles.notedCount(), 0);
    QRectF covered;
    for (const ZoomedArea &area : found)
        covered |= area.rect;
    EXPECT_TRUE(covered.contains(sight));
    // Row 3 ends 4 × 128 = 512 points below the top, so its lower edge is at 792 - 512 = 280.
    EXPECT_EQ(found.front().rect, QRectF(0, 792 - 128 * 4, 128, 128))
        << "rows from the page's top, columns from the left";
    EXPECT_TRUE(tiles.tiles(page, sight, scale * 1.1).isEmpty()) << "tiles belong to their scale";
}

TEST_F(ZoomedTileCacheTest, RepaintingWhatWasNotedDoesNotPutTheRendersOff)
{
    tiles.tiles(page, sight, scale);
    QTest::qWait(ZoomedTileCache::debounceMs / 2);
    tiles.tiles(page, sight, scale); // a page image came in and the sight was painted again
    // More than a full pause has now passed since the first paint, but little more than half of
    // one since the second. A start therefore shows that the repaint left the timer alone.
    QTest::qWait(ZoomedTileCache::debounceMs / 2 + 40);
    EXPECT_GT(render.started(), 0);
}

TEST_F(ZoomedTileCacheTest, AWholeSightPaintForgetsWhatScrolledAwayAndAPartialOneAddsToIt)
{
    tiles.tiles(page, sight, scale);
    tiles.startPaint(false);
    // A spot in column 3 of row 0, outside the sight, adds exactly one tile to the nine.
    tiles.tiles(page, QRectF(500, 700, 10, 10), scale);
    EXPECT_EQ(tiles.notedCount(), 10);
    tiles.startPaint(true);
    EXPECT_EQ(tiles.notedCount(), 0);
    tiles.tiles(page, sight, scale);
    tiles.tiles(document->pageAtIndex(1), sight, scale);
    tiles.removePage(*page);
    EXPECT_EQ(tiles.notedCount(), 9) << "the other page's tiles stay noted";
}

TEST_F(ZoomedTileCacheTest, RendersOfAnOldZoomAreDroppedAndTheSequenceWrapsAtAThousand)
{
    QSignalSpy arrived(&tiles, &ZoomedTileCache::tileArrived);
    render.hold(true);
    tiles.tiles(page, QRectF(0, 0, 10, 10), scale);
    tiles.renderNoted();
    render.waitForStarts(1);
    EXPECT_EQ(tiles.pendingCount(), 1);
    const qint64 before = tiles.renderingSeq();
    // The held render cannot be stopped any more, so the cache stops counting it at once and moves
    // its sequence on; the result that comes later must find no taker.
    tiles.clear(); // the zoom changed while the tile rendered
    EXPECT_EQ(tiles.renderingSeq(), (before + 1) % 1000);
    EXPECT_EQ(tiles.pendingCount(), 0);
    render.hold(false);
    settle();
    EXPECT_EQ(arrived.count(), 0);
    EXPECT_TRUE(tiles.tiles(page, QRectF(0, 0, 10, 10), scale).isEmpty()) << "the late tile was not kept";

    // A thousand further clears go once round the sequence and end on the same number.
    for (int i = 0; i < 1000; ++i)
        tiles.clear();
    EXPECT_EQ(tiles.renderingSeq(), (before + 1) % 1000);
}

TEST_F(ZoomedTileCacheTest, AClosedViewGetsNoTiles)
{
    auto view = std::make_unique<ZoomedTileCache>(renderer);
    render.hold(true);
    view->tiles(page, sight, scale);
    view->renderNoted();
    render.waitForStarts(1);
    // The cache goes while a render it asked for is still held, so the result is finished only
    // after its receiver is gone.
    view.reset();
    render.hold(false);
    settle(); // nothing reaches the cache that went away
}

TEST_F(ZoomedTileCacheTest, PageImagesAreAskedForOncePerPageAndOnlyWhenMissingStaleOrAtAnotherScale)
{
    PageImageRequests images(renderer, tiles);
    QSignalSpy arrived(&images, &PageImageRequests::imageArrived);
    render.hold(true);
    images.ensure(page, 1);
    images.ensure(page, 1);
    images.ensure(document->pageAtIndex(1), 1);
    EXPECT_EQ(images.pendingCount(), 2);
    // Both renders are still held, so the second page is dropped before its image can arrive; only
    // one arrival may follow.
    images.keepOnly({page.get()}); // the second page scrolled out of sight
    EXPECT_EQ(images.pendingCount(), 1);
    render.hold(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return arrived.count() == 1; }, slowMs));
    settle();
    EXPECT_EQ(arrived.count(), 1);
    EXPECT_EQ(images.pendingCount(), 0);

    EXPECT_FALSE(images.needsImage(*page, 1));
    EXPECT_TRUE(images.needsImage(*page, 1.01)) << "an image of other pixels would be stretched";
    EXPECT_TRUE(images.needsImage(*page, 2));
    page->setNeedsCacheRefresh(true);
    EXPECT_TRUE(images.needsImage(*page, 1));
    EXPECT_TRUE(images.needsImage(*document->pageAtIndex(1), 1));
}

TEST_F(ZoomedTileCacheTest, AnObjectBitmapPassIsTakenOnceAndForgottenForAPageOutOfSight)
{
    PageImageRequests images(renderer, tiles);
    QSignalSpy arrived(&images, &PageImageRequests::imageArrived);
    const auto second = document->pageAtIndex(1);
    images.ensureObjectBitmaps(page, 1);
    images.ensureObjectBitmaps(second, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return arrived.count() == 2; }, slowMs));
    images.keepOnly({page.get()}); // the second page scrolled out of sight
    EXPECT_TRUE(images.takeObjectBitmapsMade(*page));
    EXPECT_FALSE(images.takeObjectBitmapsMade(*page)) << "taken by the first paint";
    // This page was never taken, so the answer is false only because keepOnly forgot its finished
    // pass.
    EXPECT_FALSE(images.takeObjectBitmapsMade(*second));
}
