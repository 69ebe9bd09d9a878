#include "RenderFixtures.h"
#include "render/PageImageService.h"
#include "render/RZPDFImager.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/document/QBPDFRenderingCopy.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <future>

using namespace std::chrono_literals;

namespace {

// Every rotation, with the crop box at the origin and away from it.
std::vector<RenderFixtures::Page> fixturePages()
{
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
        if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
            return;
        folder = std::make_unique<QTemporaryDir>();
        path = folder->filePath(QStringLiteral("fixture.pdf"));
        QFile file(path);
        const QByteArray bytes = RenderFixtures::pdfOfPages(fixturePages());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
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

    static QImage serviceImage(PageImageService &service, const PageImageRequest &request)
    {
        std::promise<QImage> result;
        service.request(request, [&result](const QImage &image) { result.set_value(image); });
        auto future = result.get_future();
        EXPECT_EQ(future.wait_for(30s), std::future_status::ready);
        return future.get();
    }

    static inline std::unique_ptr<QTemporaryDir> folder;
    static inline QString path;
    static inline std::shared_ptr<QBPDFDocument> document;
};

} // namespace

TEST_F(PageImaging, ScreenImagesMatchPopplersOwnForEveryRotationAndCrop)
{
    PageImageService service(2, 64 << 20);
    for (double dotsPerInch : {72.0, 150.0})
        for (int index = 0; index < int(document->pageCount()); ++index) {
            const auto page = document->pageAtIndex(index);
            const QImage image = serviceImage(service, {page, dotsPerInch / 72, {}, 0, {}});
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
        const QImage upright = RenderFixtures::pdftoppm(path, index + 1, 144);
        ASSERT_FALSE(upright.isNull());
        for (int quarterTurns : {0, 1}) {
            const QImage expected = upright.transformed(QTransform().rotate(90 * quarterTurns));
            QImage image(expected.size(), QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            if (quarterTurns == 1) {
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
    PageImageService service(1, 64 << 20);
    const auto page = document->pageAtIndex(3); // turned by 90 and cropped
    const QImage whole = serviceImage(service, {page, 2, {}, 0, {}});
    const QImage section = serviceImage(service, {page, 2, QRectF(20, 30, 50, 40), 0, {}});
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
        painter.setTransform(QTransform(1, 0, 0, -1, 0, 200)); // PDF user space, y up
        const auto imager = RZPDFImager::imagerForDocument(document);
        ASSERT_TRUE(imager);
        ASSERT_TRUE(imager->drawPage(*page, painter, 0, applyTranslation));
        painter.end();
        // The white background covers exactly the crop box, where it lands (y down here).
        const QRect crop = applyTranslation ? QRect(0, 50, 200, 150) : QRect(36, 26, 200, 150);
        EXPECT_EQ(image.pixel(crop.topLeft() + QPoint(1, 1)), qRgb(255, 255, 255)) << applyTranslation;
        EXPECT_EQ(image.pixel(crop.bottomRight() - QPoint(1, 1)), qRgb(255, 255, 255)) << applyTranslation;
        EXPECT_EQ(image.pixel(crop.topRight() + QPoint(2, -2)), qRgb(0, 0, 0)) << applyTranslation;
    }
}

TEST_F(PageImaging, TheMostUrgentWaitingRequestIsDrawnFirstAndCancelledOnesNever)
{
    PageImageService service(1, 64 << 20);
    const auto page = document->pageAtIndex(0);
    std::promise<void> release;
    std::shared_future<void> hold = release.get_future().share();
    std::mutex mutex;
    std::vector<int> delivered;
    std::promise<void> started;
    std::promise<void> done;
    const auto deliveryOf = [&](int name) {
        return [&, name](const QImage &image) {
            EXPECT_FALSE(image.isNull());
            {
                std::lock_guard guard(mutex);
                delivered.push_back(name);
            }
            if (name == 0) {
                started.set_value();
                hold.wait(); // keeps the only worker busy while the others wait
            }
            if (name == 1)
                done.set_value();
        };
    };
    service.request({page, 1, {}, 0, {}}, deliveryOf(0));
    ASSERT_EQ(started.get_future().wait_for(30s), std::future_status::ready);
    PageImageRequest cancelled{page, 1.5, {}, 9, {}};
    service.request({page, 1, {}, 1, {}}, deliveryOf(1));
    service.request({page, 1, {}, 5, {}}, deliveryOf(5));
    service.request(cancelled, deliveryOf(9));
    service.request({page, 1, {}, 3, {}}, deliveryOf(3));
    cancelled.cancel.cancel();
    release.set_value();
    ASSERT_EQ(done.get_future().wait_for(30s), std::future_status::ready);
    EXPECT_EQ(delivered, (std::vector<int>{0, 5, 3, 1}));
}
