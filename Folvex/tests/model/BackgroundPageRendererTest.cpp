/*
 * Drives the background renderer with a fake render function whose progress the tests control,
 * then with real drawing, and checks what reaches the callbacks and the image cache. A test of
 * timing holds the fake, queues requests, changes a sequence number or cancels while a render
 * thread is blocked, releases the fake and runs the event loop until nothing is pending. Callbacks
 * come back on the requesting thread, so the counters they capture by reference need no lock. The
 * fake itself is used from several threads and guards its state with one mutex.
 */
#include "ModelFixtures.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "render/PageDrawing.h"
#include "render/RZPDFBackgroundPageRenderer.h"
#include "services/scripting/DocumentScripting.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace {

// A render function that counts its calls, notes its threads and, while held, waits for
// release (so a test can change things while a render runs).
class FakeRender
{
public:
    // The call, thread and start are recorded before the wait, so a test can see a render that has
    // begun but not finished. Waiting gives up the mutex, which lets the other methods run
    // meanwhile.
    QImage operator()(const RenderJob &job)
    {
        std::unique_lock lock(m_mutex);
        ++m_calls[int(job.kind)];
        m_threads.push_back(QThread::currentThread());
        ++m_started;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return !m_held; });
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::blue);
        return image;
    }
    // Has to come before the request it is meant to catch, since a render that finds the flag
    // clear returns at once.
    void hold()
    {
        std::lock_guard lock(m_mutex);
        m_held = true;
    }
    void release()
    {
        std::lock_guard lock(m_mutex);
        m_held = false;
        m_changed.notify_all();
    }
    // The count is a total since construction, not since the last hold, so a test that has already
    // rendered adds the earlier starts to it.
    void waitForStarts(int count)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_started >= count; });
    }
    int calls(RenderJob::Kind kind)
    {
        std::lock_guard lock(m_mutex);
        return m_calls[int(kind)];
    }
    // Returns a copy made under the lock, so the caller can read it while render threads append.
    std::vector<QThread *> threads()
    {
        std::lock_guard lock(m_mutex);
        return m_threads;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_held = false;
    int m_started = 0;
    // Indexed by the numeric value of the job kind, which must therefore lie between 0 and 2.
    int m_calls[3] = {};
    std::vector<QThread *> m_threads;
};

class View : public SeqNumberProvider
{
public:
    // A shared pointer to an atomic lets a render thread read the number while the test changes
    // it.
    std::shared_ptr<const std::atomic<qint64>> seqNumberCell() const override { return number.cell(); }
    RenderingSeqNumber number;
};

class MainThreadOnlyImprint : public RZPDFImprint
{
public:
    // One object like this is enough to keep a whole page's thumbnail off the render threads.
    MainThreadOnlyImprint() : RZPDFImprint(nullptr, nullptr) { capabilitiesToFill().canDrawInBackground = false; }
};

class BackgroundPageRenderer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        document = ModelFixtures::opened(ModelFixtures::pages(3));
        page = document->pageAtIndex(0);
    }
    // Lets the event loop deliver until nothing is pending.
    void settle()
    {
        // qWaitFor keeps processing events while it polls, which queued deliveries need. Release
        // the fake first: a held render stays pending until the five seconds run out.
        EXPECT_TRUE(QTest::qWaitFor([&] { return renderer.pendingCount() == 0; }, 5000));
        QCoreApplication::processEvents();
    }

    FakeRender fake;
    // Declared after fake and so destroyed before it, because the render function reaches fake
    // through this. The sequence number test relies on there being exactly two render threads.
    RZPDFBackgroundPageRenderer renderer{2, 64 << 20, [this](const RenderJob &job, RZPDFImager *) { return fake(job); }};
    std::shared_ptr<RZPDFDocument> document;
    std::shared_ptr<RZPDFPage> page;
    View view;
};

} // namespace

TEST_F(BackgroundPageRenderer, PageCacheRequestsForOnePageAreCoalescedAndDeliveredOnTheRequesterThread)
{
    // Without the hold the first render could end before the second request arrives, and nothing
    // would show that the two share it.
    fake.hold();
    std::vector<QThread *> deliveredOn;
    const auto note = [&](const QImage &image) {
        EXPECT_EQ(image.size(), QSize(4, 4));
        deliveredOn.push_back(QThread::currentThread());
    };
    renderer.computeCache(page, 1, &view, note);
    renderer.computeCache(page, 1, &view, note);
    fake.release();
    settle();
    EXPECT_EQ(fake.calls(RenderJob::Kind::pageCache), 1);
    EXPECT_EQ(deliveredOn, std::vector<QThread *>(2, QThread::currentThread()));
    EXPECT_NE(fake.threads().front(), QThread::currentThread());
    EXPECT_TRUE(renderer.cache().find(PageDrawing::pageImageKey(*page)));
    EXPECT_FALSE(page->needsCacheRefresh());
}

TEST_F(BackgroundPageRenderer, SequenceNumbersThatMoveOnDropResultsExceptMinusOneAtDelivery)
{
    struct Case
    {
        const char *name;
        bool zoomed;
        bool beforeRender; // changed before the render thread checks, else while it renders
        qint64 newNumber;
        bool delivered;
    };
    // Each case starts at 3. Moving to 7 makes a request stale at both checks, before rendering
    // and at delivery. Moving to -1 drops the zoomed request at the first check but lets a
    // finished render through at the second.
    for (const Case &each : {Case{"cache, moved on while rendering", false, false, 7, false},
                             Case{"cache, moved on before rendering", false, true, 7, false},
                             Case{"cache, -1 at delivery", false, false, -1, true},
                             Case{"zoomed, moved on while rendering", true, false, 7, false},
                             Case{"zoomed, -1 before rendering", true, true, -1, false},
                             Case{"zoomed, -1 at delivery", true, false, -1, true}}) {
        view.number.set(3);
        page->clearPageCache();
        int delivered = 0;
        const auto count = [&](const QImage &) { ++delivered; };
        fake.hold();
        if (each.beforeRender) {
            // Occupy both render threads so the request waits for admission.
            const int started = int(fake.threads().size());
            for (int other : {1, 2})
                renderer.computeCache(document->pageAtIndex(other), 1, nullptr, [](const QImage &) {});
            // Both other renders must be inside the fake before the request under test is queued,
            // or it could take a free thread and pass its first check with the old number. They
            // have no sequence number provider, so the later change does not touch them.
            fake.waitForStarts(started + 2);
        }
        const int startedBefore = int(fake.threads().size());
        if (each.zoomed)
            renderer.computeZoomedRender(page, {0, 0, 100, 100}, 2, view, count);
        else
            renderer.computeCache(page, 1, &view, count);
        // Here the request has to be past its first check when the number changes: with 4 renders
        // started so far, this waits for the fifth. In the other cases it cannot start until the
        // release, so there is nothing to wait for.
        if (!each.beforeRender)
            fake.waitForStarts(startedBefore + 1);
        view.number.set(each.newNumber);
        fake.release();
        settle();
        EXPECT_EQ(delivered, each.delivered ? 1 : 0) << each.name;
        // A dropped result is kept out of the cache too, so the lookup has to agree with the
        // callback count.
        EXPECT_EQ(bool(renderer.cache().find(each.zoomed ? PageDrawing::zoomedKey(*page, {0, 0, 100, 100}, 2)
                                                         : PageDrawing::pageImageKey(*page))),
                  each.delivered)
            << each.name;
    }
}

TEST_F(BackgroundPageRenderer, DelayedThumbnailsCancelOlderOnesAndImmediateOnesStand)
{
    int delivered = 0;
    const auto count = [&](const std::shared_ptr<RZPDFPage> &) { ++delivered; };
    // The second delayed request replaces the first for the same page, whose callback is dropped
    // along with its render.
    renderer.computeThumbnails({page}, 150, 0.3, count);
    renderer.computeThumbnails({page}, 150, 0.3, count);
    settle();
    EXPECT_EQ(fake.calls(RenderJob::Kind::thumbnail), 1) << "the first was cancelled before it ran";
    EXPECT_EQ(delivered, 1);
    EXPECT_TRUE(renderer.cache().find(PageDrawing::thumbnailKey(*page)));

    // The counts carry on from the first half, so two immediate requests add one render and one
    // delivery, even though the thumbnail is already cached. Page cache requests differ: there
    // each coalesced caller is called back.
    fake.hold();
    renderer.computeThumbnails({page}, 150, std::nullopt, count);
    renderer.computeThumbnails({page}, 150, std::nullopt, count);
    fake.release();
    settle();
    EXPECT_EQ(fake.calls(RenderJob::Kind::thumbnail), 2) << "a pending render stands";
    EXPECT_EQ(delivered, 2);
}

TEST_F(BackgroundPageRenderer, CancelledRendersDeliverNothing)
{
    int delivered = 0;
    // The long delay keeps the thumbnails waiting until the tasks are cleared, so they never
    // render. The page cache request is cancelled at the other stage, inside the fake, and has its
    // finished image discarded.
    renderer.computeThumbnails(document->pages(), 150, 10.0, [&](const auto &) { ++delivered; });
    fake.hold();
    renderer.computeCache(page, 1, &view, [&](const QImage &) { ++delivered; });
    fake.waitForStarts(1);
    renderer.clearAllTasksFor(*document);
    renderer.cancelThumbnailGeneration({page}); // nothing pending: changes nothing
    fake.release();
    settle();
    EXPECT_EQ(delivered, 0);
    EXPECT_EQ(fake.calls(RenderJob::Kind::thumbnail), 0);
}

TEST_F(BackgroundPageRenderer, ThumbnailsOfPagesWithMainThreadObjectsRenderOnTheRequesterThread)
{
    const auto other = document->pageAtIndex(1);
    other->imprints();
    other->insertImprint(std::make_shared<MainThreadOnlyImprint>(), 0);
    EXPECT_TRUE(PageDrawing::canDrawThumbnailInBackground(*page));
    EXPECT_FALSE(PageDrawing::canDrawThumbnailInBackground(*other));
    renderer.computeThumbnails({other}, 150, 5.0, [](const auto &) {});
    settle();
    // Stops the test if nothing was rendered, because front() needs an element.
    ASSERT_EQ(fake.threads().size(), 1u);
    EXPECT_EQ(fake.threads().front(), QThread::currentThread()) << "and without the delay";
}

TEST(BackgroundPageRendererDrawing, RealPagesRenderThroughTheRenderThreadsOwnCopies)
{
    const auto document = ModelFixtures::opened(ModelFixtures::pagesOfSizes({{200, 100}, {100, 100}}));
    // No render function is passed, so the renderer's own drawing runs in place of the fake.
    RZPDFBackgroundPageRenderer renderer(2, 64 << 20);
    QList<QSize> sizes;
    // The callback gets the page and not the image, so the thumbnail must be in the cache by the
    // time it runs.
    renderer.computeThumbnails(document->pages(), 50, std::nullopt, [&](const std::shared_ptr<RZPDFPage> &page) {
        sizes.append(renderer.cache().find(PageDrawing::thumbnailKey(*page))->size());
    });
    QImage cached;
    View view;
    renderer.computeCache(document->pageAtIndex(0), 2, &view, [&](const QImage &image) { cached = image; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return renderer.pendingCount() == 0; }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(sizes.size(), 2);
    // The longer side becomes 50: 200 by 100 gives 50 by 25, and 100 by 100 gives 50 by 50. Two
    // threads may finish in either order, hence contains.
    EXPECT_TRUE(sizes.contains(QSize(50, 25)) && sizes.contains(QSize(50, 50)));
    EXPECT_EQ(cached.size(), QSize(400, 200));
}

// Pages the list takes in memory are drawn from their own content, and the others at their new
// places, the way the page view asks for them.
TEST(BackgroundPageRendererDrawing, PagesAddedInMemoryAreDrawnFromTheirOwnContent)
{
    // Pages told apart by where a black bar lies.
    const auto barPages = [](std::initializer_list<int> bars) {
        std::vector<PdfBuilder::Page> pages;
        // Bar n starts 10 + 20n units above the bottom edge, so bars 0 to 3 lie at 10, 30, 50 and
        // 70, apart from each other and inside the page height of 100.
        for (const int bar : bars)
            pages.push_back({200, 100, "0 g 0 " + QByteArray::number(10 + 20 * bar) + " 200 10 re f"});
        return ModelFixtures::opened(PdfBuilder::withPages(pages).build());
    };
    const auto document = barPages({0, 1, 2});
    const auto other = barPages({3});
    RZPDFBackgroundPageRenderer renderer(2, 64 << 20);
    View view;
    // Waits for the image before returning, because the callback writes to a local variable. On a
    // timeout the check fails and a null image comes back.
    const auto drawn = [&](const std::shared_ptr<RZPDFPage> &page) {
        QImage image;
        renderer.computeCache(page, 1, &view, [&](const QImage &made) { image = made; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return !image.isNull(); }, 5000));
        return image;
    };
    const QImage first = drawn(document->pageAtIndex(0));
    const QImage last = drawn(document->pageAtIndex(2));
    const QImage appended = drawn(other->pageAtIndex(0));

    // A false result is the good outcome here. The blank page at index 0 moves the old pages 0 and
    // 2 to 1 and 3.
    ASSERT_FALSE(DocumentScripting::insertBlankPage(*document, 0));
    const QImage blank = drawn(document->pageAtIndex(0));
    // Takes the format of the rendered image, since QImage equality compares formats as well as
    // pixels.
    QImage white(blank.size(), blank.format());
    white.fill(Qt::white);
    EXPECT_EQ(blank, white);
    EXPECT_EQ(drawn(document->pageAtIndex(1)), first);
    EXPECT_EQ(drawn(document->pageAtIndex(3)), last);

    ASSERT_FALSE(DocumentScripting::appendPagesFrom(*document, other));
    ASSERT_EQ(document->pageCount(), 5);
    EXPECT_EQ(drawn(document->pageAtIndex(4)), appended);
    // Undone and redone, the blank page leaves and comes back in its place.
    document->undoManager().undo();
    // The first undo took back the appended page and this one the blank page, so the single redo
    // below restores just the blank one.
    document->undoManager().undo();
    EXPECT_EQ(drawn(document->pageAtIndex(0)), first);
    document->undoManager().redo();
    EXPECT_EQ(drawn(document->pageAtIndex(0)), blank);
    EXPECT_EQ(drawn(document->pageAtIndex(1)), first);
}
