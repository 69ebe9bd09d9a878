/*
 * Tests the magnifier window with its renderer replaced by one that only records, so that a test
 * decides when a render is answered, and whether it is at all. A refresh() that needs a new image
 * puts its request in m_renders and its callback in m_pending; the two lists stay in step and
 * answer() serves the oldest entry of both. The tests then look at the model and the shown image
 * to see that one render is out at a time, that small moves use the cached image and that the zoom
 * position is kept in the defaults. The last test uses the real background renderer instead.
 */
#include "model/ModelFixtures.h"
#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "platform/UserDefaults.h"
#include "render/RZPDFBackgroundPageRenderer.h"
#include "support/PdfBuilder.h"
#include "ui/document/MagnifierWindow.h"

#include <QScreen>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Upper limit for the one test that waits for a real render.
constexpr int slowMs = 20'000;

class MagnifierWindowTest : public ::testing::Test
{
protected:
    // The recording renderer is set before the window is shown, so that requests made from then on
    // are caught here.
    MagnifierWindowTest()
    {
        m_window.setRenderer([this](const MagnifierWindow::Render &render, std::function<void(const QImage &)> done) {
            m_renders.push_back(render);
            m_pending.push_back(std::move(done));
        });
        m_window.show();
    }

    // Answers the oldest render with an image of the right size (or a failure).
    void answer(bool failed = false)
    {
        ASSERT_FALSE(m_pending.empty());
        const MagnifierWindow::Render render = m_renders.front();
        // Page size times scale: an area of 100 by 80 at scale 1.5 gives an image of 150 by 120
        // pixels.
        QImage image((render.pageRect.size() * render.scale).toSize(), QImage::Format_RGB32);
        image.fill(Qt::darkBlue);
        // The callback is moved out and both lists are shortened before it is called, because the
        // window may ask for its next render from inside it and so add to the same lists.
        auto done = std::move(m_pending.front());
        m_pending.erase(m_pending.begin());
        m_renders.erase(m_renders.begin());
        done(failed ? QImage() : image);
    }

    QTemporaryDir m_dir;
    UserDefaults m_defaults{m_dir.filePath(u"prefs.conf"_s)};
    RZPDFBackgroundPageRenderer m_images{1};
    MagnifierWindow m_window{m_defaults, m_images};
    std::vector<MagnifierWindow::Render> m_renders;
    std::vector<std::function<void(const QImage &)>> m_pending;
    // The page is taken from the document, so the document has to be declared first.
    std::shared_ptr<RZPDFDocument> m_document = ModelFixtures::opened(PdfBuilder::withPages(1).build());
    std::shared_ptr<RZPDFPage> m_page = m_document->pageAtIndex(0);
};

TEST_F(MagnifierWindowTest, OneRenderAtATimeAndSmallMovesFromTheCache)
{
    m_window.refresh(m_page, {300, 400});
    ASSERT_EQ(m_renders.size(), 1u);
    m_window.refresh(m_page, {100, 100}); // dropped while the render is out
    EXPECT_EQ(m_renders.size(), 1u);
    answer();
    EXPECT_FALSE(m_window.shownImage().isNull());
    EXPECT_EQ(m_window.shownImage().pixelColor(2, 2), QColor(Qt::darkBlue));

    // A move of 5 by 2 points stays within the image already there: no request goes out and the
    // sequence number stands still, yet the shown area is centred on the new point.
    const qint64 seq = m_window.model().seqNumber();
    m_window.refresh(m_page, {305, 402});
    EXPECT_TRUE(m_renders.empty());
    EXPECT_EQ(m_window.model().seqNumber(), seq);
    EXPECT_EQ(m_window.shownArea().center(), QPointF(305, 402));
}

TEST_F(MagnifierWindowTest, AFailedRenderLeavesTheMagnifierReady)
{
    m_window.refresh(m_page, {300, 400});
    answer(true);
    m_window.refresh(m_page, {300, 400});
    // A failure is not cached, so the same point is asked for again; answer() removed the first
    // request, and the one counted here is the new one.
    EXPECT_EQ(m_renders.size(), 1u);
}

TEST_F(MagnifierWindowTest, AnUnansweredRenderIsGivenUp)
{
    m_window.refresh(m_page, {300, 400});
    m_pending.clear(); // the renderer lost the job
    m_renders.clear();
    // With its callback gone the render can never be answered; the model must stop waiting by
    // itself, or the magnifier would be blocked for good.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_window.model().isRendering(); }, 5000));
    m_window.refresh(m_page, {300, 400});
    EXPECT_EQ(m_renders.size(), 1u);
}

TEST_F(MagnifierWindowTest, ZoomControlsStoreThePositionAndRenderAnew)
{
    EXPECT_EQ(m_window.model().zoomLevel(), 1);
    EXPECT_FALSE(m_window.zoomOutButton()->isEnabled());
    m_window.refresh(m_page, {300, 400});
    answer();

    m_window.zoomInButton()->click();
    m_window.zoomInButton()->click();
    EXPECT_EQ(m_defaults.integerForKey(MagnifierWindow::zoomPositionKey), 2);
    EXPECT_EQ(m_window.zoomSlider()->value(), 2);
    ASSERT_EQ(m_renders.size(), 1u); // the second click came while the first render was out
    // The request out is still the first click's, position 1 at scale 1.5, although the slider is
    // already at 2.
    EXPECT_EQ(m_renders.front().scale, 1.5 * m_window.devicePixelRatioF());
    answer(); // drawn at 1.5 while the position is at 2: a refresh at 2 misses the cache
    // The third click brings position 3, whose scale is 4. Scales are multiplied by the device
    // pixel ratio so that the image is sharp on the screen.
    m_window.zoomInButton()->click();
    ASSERT_EQ(m_renders.size(), 1u);
    EXPECT_EQ(m_renders.front().scale, 4 * m_window.devicePixelRatioF());

    // 6 is the last position: the button goes off, and zoomIn() called directly changes nothing
    // either.
    m_window.zoomSlider()->setValue(6);
    EXPECT_FALSE(m_window.zoomInButton()->isEnabled());
    m_window.zoomIn();
    EXPECT_EQ(m_window.model().zoomPosition(), 6);

    // A new magnifier starts where the last one was left.
    MagnifierWindow reopened(m_defaults, m_images);
    EXPECT_EQ(reopened.model().zoomLevel(), 20);
}

TEST_F(MagnifierWindowTest, StoredPositionsOutOfRangeAreClamped)
{
    // Too high goes to the last position, 9 to 6; too low goes to the first, -2 to 0; and text
    // that is no number also counts as 0.
    for (const auto &[stored, position] : {std::pair{QVariant(9), 6}, std::pair{QVariant(-2), 0}, std::pair{QVariant(u"x"_s), 0}}) {
        m_defaults.setObject(MagnifierWindow::zoomPositionKey, stored);
        EXPECT_EQ(MagnifierWindow(m_defaults, m_images).model().zoomPosition(), position);
    }
}

TEST_F(MagnifierWindowTest, NeverLargerThanHalfTheScreen)
{
    const QSize screen = m_window.screen()->size();
    EXPECT_EQ(m_window.maximumSize(), QSize(screen.width() / 2, screen.height() / 2));
    // Asks for the full screen size; the maximum size holds it to half, for example 960 wide on a
    // screen 1920 wide.
    m_window.resize(screen);
    EXPECT_LE(m_window.width(), screen.width() / 2);
}

TEST_F(MagnifierWindowTest, RendersThroughTheBackgroundRenderer)
{
    // A window of its own, since m_window has the recording renderer.
    MagnifierWindow real(m_defaults, m_images);
    real.show();
    real.refresh(m_page, {100, 100});
    // Rendering also ends when a render is given up, so the images are checked as well.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !real.model().isRendering(); }, slowMs));
    EXPECT_FALSE(real.model().cachedImage().isNull());
    EXPECT_FALSE(real.shownImage().isNull());
}

} // namespace
