/*
 * Drives the magnifier's model without a real renderer: the tests play that part by answering each
 * request themselves. A refresh either asks for a render, shows the cached image or is dropped
 * because a render is still out. The request's sequence number must come back through completed or
 * dropped, which ends the wait; answers with an older number are ignored.
 */
#include "render/MagnifierModel.h"

#include <gtest/gtest.h>

namespace {

const QRectF letter(0, 0, 612, 792);
const QSizeF view(200, 100);

TEST(MagnifierModelTest, AreaStaysOnThePage)
{
    struct Case
    {
        const char *name;
        QRectF bounds;
        QPointF location;
        double zoom;
        QRectF expected;
    };
    // The area is the view divided by the zoom, centred on the location and then pushed back onto
    // the page. At (610, 790) it would start at (560, 765), so it moves to 612 - 100 = 512 and 792
    // - 50 = 742. When the page is narrower than the area, it starts at the page's left edge.
    for (const Case &c : {
             Case{"middle", letter, {300, 400}, 2, {250, 375, 100, 50}},
             Case{"right and top edges", letter, {610, 790}, 2, {512, 742, 100, 50}},
             Case{"near zero", letter, {3, 2}, 2, {0, 0, 100, 50}},
             Case{"page narrower than the area", {0, 0, 80, 792}, {40, 400}, 1, {0, 350, 200, 100}},
             Case{"factor 20", letter, {300, 400}, 20, {295, 397.5, 10, 5}},
         }) {
        EXPECT_EQ(MagnifierModel::areaFor(c.bounds, c.location, view, c.zoom), c.expected) << c.name;
    }
}

TEST(MagnifierModelTest, ZoomPositionIsClampedToTheSevenFactors)
{
    MagnifierModel model;
    EXPECT_EQ(model.zoomLevel(), 1);
    EXPECT_FALSE(model.canZoomOut());
    struct Case { int asked, taken; double level; };
    // Position and factor are different numbers: position 4 means factor 8. Positions outside 0 to
    // 6 are clamped, and the one actually taken is returned.
    for (const Case &c : {Case{2, 2, 2}, Case{6, 6, 20}, Case{7, 6, 20}, Case{-3, 0, 1}, Case{4, 4, 8}}) {
        EXPECT_EQ(model.setZoomPosition(c.asked), c.taken);
        EXPECT_EQ(model.zoomLevel(), c.level);
    }
    model.setZoomPosition(6);
    EXPECT_FALSE(model.canZoomIn());
    EXPECT_TRUE(model.canZoomOut());
}

TEST(MagnifierModelTest, RendersOnceThenServesSmallMovesFromTheCache)
{
    MagnifierModel model;
    model.setZoomPosition(2); // factor 2: the area is 100 x 50
    const auto first = model.refresh(nullptr, letter, {300, 400}, view);
    ASSERT_EQ(first.kind, MagnifierModel::Refresh::Render);
    // The render covers one and a half times the area around the same centre, 150 x 75 instead of
    // 100 x 50; that margin lets small moves reuse the image.
    EXPECT_EQ(first.renderRect, QRectF(225, 362.5, 150, 75));
    EXPECT_EQ(first.seqNumber, 2);

    // Moves while the render is out are dropped and change nothing.
    EXPECT_EQ(model.refresh(nullptr, letter, {100, 100}, view).kind, MagnifierModel::Refresh::Dropped);
    EXPECT_EQ(model.seqNumber(), 2);
    EXPECT_EQ(model.lastLocation(), QPointF(300, 400));

    QImage image(300, 150, QImage::Format_RGB32);
    model.completed(first.seqNumber, image, first.renderRect, first.zoom);
    EXPECT_FALSE(model.isRendering());

    // The area is now x 270 to 370 and y 380 to 430, still inside the cached 225 to 375 and 362.5
    // to 437.5.
    const auto nearby = model.refresh(nullptr, letter, {320, 405}, view);
    EXPECT_EQ(nearby.kind, MagnifierModel::Refresh::ShowCached);
    EXPECT_EQ(model.seqNumber(), 2);
    // The area moved into the image: 2 pixels a unit, y down from the cache's top.
    EXPECT_EQ(model.sourceRect(nearby.area), QRectF((270 - 225) * 2, (437.5 - 430) * 2, 200, 100));

    // Here the area starts at x 450, past the cache's right edge at 375.
    EXPECT_EQ(model.refresh(nullptr, letter, {500, 400}, view).kind, MagnifierModel::Refresh::Render);
    EXPECT_EQ(model.seqNumber(), 3);
}

TEST(MagnifierModelTest, AnotherFactorMissesTheCache)
{
    MagnifierModel model;
    const auto first = model.refresh(nullptr, letter, {300, 400}, view);
    model.completed(first.seqNumber, QImage(10, 10, QImage::Format_RGB32), first.renderRect, first.zoom);
    // The location is unchanged, so only the new factor can cause the miss.
    model.setZoomPosition(1);
    EXPECT_EQ(model.refresh(nullptr, letter, {300, 400}, view).kind, MagnifierModel::Refresh::Render);
}

TEST(MagnifierModelTest, RecoversWhenTheRendererDropsTheJob)
{
    MagnifierModel model;
    const auto lost = model.refresh(nullptr, letter, {300, 400}, view);
    // Without this call the model would go on waiting, and later refreshes would be dropped.
    model.dropped(lost.seqNumber);
    EXPECT_FALSE(model.isRendering());
    const auto next = model.refresh(nullptr, letter, {310, 400}, view);
    EXPECT_EQ(next.kind, MagnifierModel::Refresh::Render);

    // A late answer to the dropped request neither ends the new one nor fills the cache.
    model.completed(lost.seqNumber, QImage(10, 10, QImage::Format_RGB32), lost.renderRect, lost.zoom);
    EXPECT_TRUE(model.isRendering());
    EXPECT_TRUE(model.cachedImage().isNull());
    model.dropped(lost.seqNumber);
    EXPECT_TRUE(model.isRendering());
}

TEST(MagnifierModelTest, WindowIsAtMostHalfTheScreen)
{
    EXPECT_EQ(MagnifierModel::maximumWindowSize({1600, 1200}), QSize(800, 600));
    // Odd sizes round down: 720.5 becomes 720 and 450.5 becomes 450.
    EXPECT_EQ(MagnifierModel::maximumWindowSize({1441, 901}), QSize(720, 450));
}

} // namespace
