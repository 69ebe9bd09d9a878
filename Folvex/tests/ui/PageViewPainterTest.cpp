#include "model/ModelFixtures.h"
#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "render/PageDrawing.h"
#include "render/PagePixelGrid.h"
#include "render/RZPDFBackgroundPageRenderer.h"
#include "render/ZoomedTileCache.h"
#include "ui/pageview/PageViewPainter.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

const QColor background(0x80, 0x80, 0x80);

class PageViewPainterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        document = ModelFixtures::opened(ModelFixtures::pages(2));
        page = document->pageAtIndex(0);
    }
    // A page image of one colour in the cache, at `scale` pixels per point.
    void cachePageImage(const std::shared_ptr<RZPDFPage> &of, double scale, const QColor &colour)
    {
        QImage image((PageDrawing::drawableBounds(*of).size() * scale).toSize(), QImage::Format_RGB32);
        image.fill(colour);
        renderer.cache().insert(PageDrawing::pageImageKey(*of), image);
    }
    // View space (y up, 1000 points tall) to pixels at `scale`, scrolled by `scroll` points.
    static QTransform viewToDevice(double scale, QPointF scroll = {})
    {
        return QTransform::fromTranslate(-scroll.x(), -1000 + scroll.y()) * QTransform::fromScale(scale, -scale);
    }
    QImage paint(const QTransform &toDevice, const QRectF &dirty, const QList<PageViewFrame> &frames,
                 PageViewPainter::Options options, QList<PageViewPainter::Painted> *painted = nullptr)
    {
        QImage image(400, 450, QImage::Format_RGB32);
        image.fill(background);
        QPainter painter(&image);
        const auto result = PageViewPainter(renderer.cache(), &tiles).paint(painter, toDevice, dirty, frames, options);
        if (painted)
            *painted = result;
        return image;
    }

    RZPDFBackgroundPageRenderer renderer{1, 64 << 20, [](const RenderJob &, RZPDFImager *) { return QImage(); }};
    ZoomedTileCache tiles{renderer};
    std::shared_ptr<RZPDFDocument> document;
    std::shared_ptr<RZPDFPage> page;
};

} // namespace

TEST_F(PageViewPainterTest, PagesAppearWhereTheLayoutPutsThemYUpWithBorderAndNumber)
{
    cachePageImage(page, 0.5, Qt::red);
    cachePageImage(document->pageAtIndex(1), 0.5, Qt::green);
    // Page 0 at the top of the view, page 1 below it and out of the dirty part.
    const QList<PageViewFrame> frames{{0, page, {20, 200, 612, 792}}, {1, document->pageAtIndex(1), {20, -600, 612, 792}}};
    QList<PageViewPainter::Painted> painted;
    const QImage shot = paint(viewToDevice(0.5), {0, 200, 800, 800}, frames, {2, true, -1}, &painted);
    ASSERT_EQ(painted.size(), 1);
    EXPECT_EQ(painted[0].frame.index, 0);
    EXPECT_DOUBLE_EQ(painted[0].scale, 0.5);
    // The page covers x 10 … 316 and y 4 … 400 of the image.
    EXPECT_EQ(shot.pixelColor(150, 100), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(5, 100), background);
    EXPECT_EQ(shot.pixelColor(150, 420), background) << "page 1 lies outside the dirty part";
    EXPECT_EQ(shot.pixelColor(10, 100), QColor(Qt::lightGray)) << "the border";
    EXPECT_EQ(shot.pixelColor(150, 4), QColor(Qt::lightGray));
    // The page number sits in the page's lower right corner.
    EXPECT_NE(shot.pixelColor(316 - 55, 400 - 8), QColor(Qt::red));

    const QImage plain = paint(viewToDevice(0.5), {0, 0, 800, 1000}, frames, {2, false, 0});
    EXPECT_EQ(plain.pixelColor(316 - 55, 400 - 8), QColor(Qt::red)) << "page numbers off";
    const QColor active = plain.pixelColor(12, 100);
    EXPECT_GT(active.blue(), 200) << "the active page's border";
}

TEST_F(PageViewPainterTest, AZoomedPageShowsItsTilesOverThePageImageAndNotesTheMissingOnes)
{
    cachePageImage(page, ZoomedTileCache::pageImageScale({612, 792}, 4), Qt::red);
    // The tile at the page's top-left corner: 512 pixels, 128 points, on a side.
    const QList<QRectF> cornerTiles = PageDrawing::visibleTiles({0, 791, 1, 1}, {0, 0, 612, 792}, 4);
    ASSERT_EQ(cornerTiles.size(), 1);
    ASSERT_EQ(cornerTiles[0], QRectF(0, 664, 128, 128));
    QImage tile(512, 512, QImage::Format_RGB32);
    tile.fill(Qt::blue);
    renderer.cache().insert(PageDrawing::zoomedKey(*page, cornerTiles[0], 4), tile);

    // Scrolled so that the page's top-left corner (view (0, 892)) is 300 pixels above the image.
    const QList<PageViewFrame> frames{{0, page, {0, 100, 612, 792}}};
    const QTransform toDevice = viewToDevice(4, {0, 183});
    QList<PageViewPainter::Painted> painted;
    const QImage shot = paint(toDevice, toDevice.inverted().mapRect(QRectF(0, 0, 400, 450)), frames, {1, false, -1}, &painted);
    ASSERT_EQ(painted.size(), 1);
    EXPECT_DOUBLE_EQ(painted[0].scale, 4);
    EXPECT_EQ(shot.pixelColor(100, 211), QColor(Qt::blue)) << "inside the tile";
    EXPECT_EQ(shot.pixelColor(100, 212), QColor(Qt::red)) << "below the tile: the page image";
    EXPECT_GT(tiles.notedCount(), 0);
    EXPECT_TRUE(tiles.isRenderScheduled());
}

TEST_F(PageViewPainterTest, APageWithoutAnImageIsBlankWithItsBorder)
{
    const QList<PageViewFrame> frames{{0, page, {20, 200, 612, 792}}};
    const QImage shot = paint(viewToDevice(0.5), {0, 0, 800, 1000}, frames, {1, false, -1});
    const QColor inside = shot.pixelColor(150, 100);
    EXPECT_GT(inside.lightness(), 240);
    EXPECT_EQ(shot.pixelColor(10, 100), QColor(Qt::lightGray));
}

// A page image of the page's pixels at the view's scale shows each of its pixels once, in the
// same place in every part of the view painted, at any zoom and device pixel ratio: no row or
// column is lost or doubled where parts meet.
TEST_F(PageViewPainterTest, APageImageOfThePagesPixelsShowsOneToOneInEveryPartPainted)
{
    const QRectF bounds(0, 0, 612, 792);
    for (const auto &[zoom, ratio] : {std::pair(1 / 1.1, 1.0), std::pair(2 / 3.0, 1.0), std::pair(4 / 3.0, 1.0),
                                      std::pair(1 / 1.1, 2.0), std::pair(4 / 3.0, 1.5)}) {
        SCOPED_TRACE(testing::Message() << zoom << " at ratio " << ratio);
        const QSize pixels = PagePixelGrid(bounds, zoom * ratio).pixels();
        QImage pattern(pixels, QImage::Format_RGB32);
        for (int y = 0; y < pixels.height(); ++y) {
            for (int x = 0; x < pixels.width(); ++x)
                pattern.setPixel(x, y, qRgb(x % 251, y % 241, (x * 7 + y * 13) % 256));
        }
        renderer.cache().insert(PageDrawing::pageImageKey(*page), pattern);

        QImage shot(QSize(420, 500) * ratio, QImage::Format_RGB32);
        shot.setDevicePixelRatio(ratio);
        shot.fill(background);
        const QList<PageViewFrame> frames{{0, page, {13.37, 100, 612, 792}}};
        const QTransform toDevice = viewToDevice(zoom, {0, 99.3});
        // Painted in two parts, as a window repaints what changed.
        for (const QRect &part : {QRect(0, 0, 420, 123), QRect(0, 123, 420, 377)}) {
            QPainter painter(&shot);
            painter.setClipRect(part);
            PageViewPainter(renderer.cache(), &tiles)
                .paint(painter, toDevice, toDevice.inverted().mapRect(QRectF(part)), frames, {1, false, -1});
        }
        const QPointF corner =
            PageViewPainter::pageToDevice(*page, frames[0].rect, toDevice, ratio).map(QPointF(0, 792)) * ratio;
        const QPoint origin(qRound(corner.x()), qRound(corner.y()));
        qsizetype wrong = 0;
        // Inside the page's border, as far as the shot reaches.
        for (int y = 3; y < std::min(pixels.height() - 3, shot.height() - origin.y()); ++y) {
            for (int x = 3; x < std::min(pixels.width() - 3, shot.width() - origin.x()); ++x)
                wrong += shot.pixel(origin + QPoint(x, y)) != pattern.pixel(x, y);
        }
        EXPECT_EQ(wrong, 0);
    }
}
