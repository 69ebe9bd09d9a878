/*
 * Compares page images and vector drawing with what poppler's pdftoppm makes of the same PDF, then
 * checks crop handling and the order of render requests. The suite writes one fixture PDF, opens
 * the same bytes as a document, and shares both among its tests, which are skipped when pdftoppm
 * is not installed. Image comparisons accept a page when 99 in 100 pixels match. The last test
 * replaces the drawing function so that it can hold the render thread and watch which request
 * comes next.
 */
#include "RenderFixtures.h"
#include "render/RZPDFBackgroundPageRenderer.h"
#include "render/RZPDFImager.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/document/QBPDFRenderingCopy.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <map>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Every rotation, with the crop box at the origin and away from it.
std::vector<RenderFixtures::Page> fixturePages()
{
    // The order fixes the indexes the tests use: even ones are uncropped, odd ones cropped, two
    // for each rotation. Index 3 is therefore turned by 90 and cropped.
    std::vector<RenderFixtures::Page> pages;
    for (int rotation : {0, 90, 180, 270}) {
        pages.push_back({QRectF(0, 0, 300, 200), std::nullopt, rotation});
        pages.push_back({QRectF(0, 0, 300, 200), QRectF(36, 24, 200, 150), rotation});
    }
    return pages;
}

class PageImaging : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Leaving `folder` empty is what tells SetUp to skip each test.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
            return;
        folder = std::make_unique<QTemporaryDir>();
        path = folder->filePath(QStringLiteral("fixture.pdf"));
        QFile file(path);
        const QByteArray bytes = RenderFixtures::pdfOfPages(fixturePages());
        // A failed assertion here only leaves this function, with `document` still null; SetUp
        // then fails every test on that.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        // Closed so that all bytes are on disk before pdftoppm reads the file by its path.
        file.close();
        document = QBPDFDocument::initWithData(bytes, {{QBPDFDocumentOptionNoRemoveRotationKey, true}});
    }
    static void TearDownTestSuite()
    {
        document.reset();
        folder.reset();
    }
    void SetUp() override
    {
        if (!folder)
            GTEST_SKIP() << "pdftoppm is not installed";
        ASSERT_TRUE(document);
        ASSERT_EQ(document->pageCount(), fixturePages().size());
    }

    static inline std::unique_ptr<QTemporaryDir> folder;
    static inline QString path;
    static inline std::shared_ptr<QBPDFDocument> document;
};

} // namespace

TEST_F(PageImaging, ScreenImagesMatchPopplersOwnForEveryRotationAndCrop)
{
    RZPDFBackgroundPageRenderer renderer(2, 64 << 20);
    for (double dotsPerInch : {72.0, 150.0})
        for (int index = 0; index < int(document->pageCount()); ++index) {
            // PDF units are 1/72 inch, so 150 dots per inch is a scale of about 2.08 and a page
            // 300 wide becomes 625 pixels. pdftoppm counts pages from 1, hence index + 1.
            const auto page = document->pageAtIndex(index);
            const QImage image = renderer.pageImage({page, dotsPerInch / 72});
            const QImage expected = RenderFixtures::pdftoppm(path, index + 1, dotsPerInch);
            ASSERT_FALSE(expected.isNull());
            EXPECT_EQ(image.size(), expected.size()) << "page " << index + 1 << " at " << dotsPerInch;
            EXPECT_GE(RenderFixtures::shareOfMatchingPixels(image, expected), 0.99)
                << "page " << index + 1 << " at " << dotsPerInch;
        }
}

TEST_F(PageImaging, VectorDrawingLandsWhereTheScreenImageDoes)
{
    for (int index = 0; index < int(document->pageCount()); ++index) {
        const auto page = document->pageAtIndex(index);
        const QImage expected = RenderFixtures::pdftoppm(path, index + 1, 72);
        QImage image(expected.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        RZPDFImager imager(document->newRenderingCopy(), RZPDFImagerTarget::Print);
        ASSERT_TRUE(imager.drawUpright(*page, painter, 1));
        // Painting has to end before the image is read for the comparison.
        painter.end();
        EXPECT_GE(RenderFixtures::shareOfMatchingPixels(image, expected), 0.99) << "page " << index + 1;
    }
}

// Printing and PDF output draw as vectors under whatever transform the painter has: scaled,
// moved and turned, the page lands where poppler's own image of it does.
TEST_F(PageImaging, VectorDrawingFollowsThePaintersTransform)
{
    for (int index : {0, 3}) { // upright; turned by 90 and cropped
        const auto page = document->pageAtIndex(index);
        // 144 dots per inch matches the scale of 2 passed to drawUpright below.
        const QImage upright = RenderFixtures::pdftoppm(path, index + 1, 144);
        ASSERT_FALSE(upright.isNull());
        for (int quarterTurns : {0, 1}) {
            const QImage expected = upright.transformed(QTransform().rotate(90 * quarterTurns));
            QImage image(expected.size(), QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            if (quarterTurns == 1) {
                // The rotation applies to the points first and the shift after it. For page 0,
                // drawn 600 × 400, the corner (0, 400) turns to (-400, 0), and moving by the
                // turned image's width of 400 brings it to (0, 0). Without the shift the page
                // would land left of the image.
                painter.translate(image.width(), 0);
                painter.rotate(90);
            }
            RZPDFImager imager(document->newRenderingCopy(), RZPDFImagerTarget::Print);
            ASSERT_TRUE(imager.drawUpright(*page, painter, 2));
            painter.end();
            EXPECT_GE(RenderFixtures::shareOfMatchingPixels(image, expected), 0.99)
                << "page " << index + 1 << ", quarter turns " << quarterTurns;
        }
    }
}

TEST_F(PageImaging, ASectionIsThatPartOfTheWholePage)
{
    RZPDFBackgroundPageRenderer renderer(1, 64 << 20);
    const auto page = document->pageAtIndex(3); // turned by 90 and cropped
    const QImage whole = renderer.pageImage({page, 2});
    // The section is given in page units: at scale 2, 50 × 40 becomes 100 × 80 pixels, cut from
    // the whole page at (40, 60).
    const QImage section = renderer.pageImage({page, 2, QRectF(20, 30, 50, 40)});
    ASSERT_EQ(section.size(), QSize(100, 80));
    EXPECT_GE(RenderFixtures::shareOfMatchingPixels(section, whole.copy(40, 60, 100, 80)), 0.99);
}

TEST_F(PageImaging, TheImagerMovesTheCropBoxOnlyWhenAsked)
{
    const auto page = document->pageAtIndex(1); // crop box (36, 24, 200, 150)
    for (bool applyTranslation : {false, true}) {
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        // Turns y into 200 - y. The crop box spans 24 to 174, which lands at 26 to 176; moved to
        // the origin it spans 0 to 150 and lands at 50 to 200. These are the two rectangles below.
        painter.setTransform(QTransform(1, 0, 0, -1, 0, 200)); // PDF user space, y up
        const auto imager = RZPDFImager::imagerForDocument(document);
        ASSERT_TRUE(imager);
        ASSERT_TRUE(imager->drawPage(*page, painter, 0, applyTranslation));
        painter.end();
        // The white background covers exactly the crop box, where it lands (y down here).
        const QRect crop = applyTranslation ? QRect(0, 50, 200, 150) : QRect(36, 26, 200, 150);
        // The white samples lie one pixel inside two corners and the black one lies two pixels
        // outside a third, which keeps all of them off the box's edge.
        EXPECT_EQ(image.pixel(crop.topLeft() + QPoint(1, 1)), qRgb(255, 255, 255)) << applyTranslation;
        EXPECT_EQ(image.pixel(crop.bottomRight() - QPoint(1, 1)), qRgb(255, 255, 255)) << applyTranslation;
        EXPECT_EQ(image.pixel(crop.topRight() + QPoint(2, -2)), qRgb(0, 0, 0)) << applyTranslation;
    }
}

TEST_F(PageImaging, TheMostUrgentWaitingRequestIsDrawnFirstAndCancelledOnesNever)
{
    // The only render thread draws request 0 until released; each request is told by its
    // priority, which is also its scale.
    std::mutex mutex;
    std::condition_variable changed;
    bool held = true;
    std::vector<int> drawn;
    // Declared after the mutex, condition and list that its drawing function uses, so the renderer
    // is destroyed before them.
    RZPDFBackgroundPageRenderer renderer(1, 64 << 20, [&](const RenderJob &job, RZPDFImager *) {
        std::unique_lock lock(mutex);
        drawn.push_back(int(job.scale));
        changed.notify_all();
        // Only request 0 is held. The wait gives up the mutex, so the test can look at `drawn` and
        // later clear `held`.
        changed.wait(lock, [&] { return !held || job.scale != 0; });
        QImage image(2, 2, QImage::Format_RGB32);
        image.fill(Qt::white);
        return image;
    });
    std::vector<std::thread> callers;
    std::map<int, QImage> answers;
    const auto ask = [&](int priority, const CancelToken &cancel = {}) {
        // The second argument is the scale, which the drawing function records, so `drawn` lists
        // priorities.
        PageImageRequest request(document->pageAtIndex(0), priority);
        request.priority = priority;
        request.cancel = cancel;
        // pageImage blocks until its answer is there, so each request needs its own thread. The
        // request is captured by copy because the local one is gone when `ask` returns.
        callers.emplace_back([&, request] {
            const QImage image = renderer.pageImage(request);
            std::lock_guard guard(mutex);
            answers[request.priority] = image;
        });
    };
    ask(0);
    {
        std::unique_lock lock(mutex);
        // Request 0 must occupy the render thread before the others arrive, or one of them could
        // be drawn ahead of it. The check doesn't leave the test on failure, since destroying
        // threads that are not joined would terminate the program.
        EXPECT_TRUE(changed.wait_for(lock, 30s, [&] { return !drawn.empty(); }));
    }
    const CancelToken cancelled;
    ask(1);
    ask(5);
    ask(9, cancelled);
    ask(3);
    // The request holds a copy of this token, so the test relies on cancelling one copy to reach
    // the others.
    cancelled.cancel();
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    // All five requests have to be in before the release, or the order would depend on which
    // caller was quicker. The count includes the one being drawn and the cancelled one.
    while (renderer.pendingCount() < 5 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    {
        std::lock_guard guard(mutex);
        // Changed under the mutex, so the drawing function can't check the old value and then
        // sleep through the notification.
        held = false;
    }
    changed.notify_all();
    for (std::thread &caller : callers)
        caller.join();
    // Priority 9 would have come right after 0 had it not been cancelled; the rest follow by
    // falling priority, not in the order asked.
    EXPECT_EQ(drawn, (std::vector<int>{0, 5, 3, 1}));
    // Stops the test here when an answer is missing, because `at` throws for a key that isn't in
    // the map.
    ASSERT_EQ(answers.size(), 5u);
    EXPECT_TRUE(answers.at(9).isNull()) << "a cancelled request answers nothing";
    for (int answered : {0, 1, 3, 5})
        EXPECT_EQ(answers.at(answered).size(), QSize(2, 2)) << answered;
}
