#include "model/annotations/CalloutLayout.h"
#include "model/annotations/RZPDFAnnotationFreeText.h"

#include <gtest/gtest.h>

namespace {

using Points = QList<QPointF>;

struct DragCase
{
    QPointF origin;
    QPointF corner;
    QPointF knee;
};

// The knee lies 15 outside the box edge facing the press point; a tie counts as vertical.
TEST(CalloutLayoutTest, DragPutsTheBoxAtTheCornerAndTheKneeTowardsTheOrigin)
{
    const QList<DragCase> cases = {
        {{100, 600}, {170, 540}, {105, 540}}, // mostly across, origin left of the box
        {{300, 600}, {170, 580}, {235, 580}}, // mostly across, origin right
        {{170, 700}, {180, 540}, {180, 567}}, // mostly up, origin above the top
        {{170, 400}, {180, 540}, {180, 513}}, // mostly down
        {{100, 600}, {160, 540}, {160, 567}}, // exactly diagonal: above
    };
    for (const DragCase &c : cases) {
        const Points points = CalloutLayout::fromDrag(c.origin, c.corner);
        ASSERT_EQ(points.size(), CalloutLayout::kCount);
        EXPECT_EQ(CalloutLayout::textRect(points), QRectF(c.corner - QPointF(50, 12), QSizeF(100, 24)));
        EXPECT_EQ(points[CalloutLayout::kKnee], c.knee) << c.corner.x() << ' ' << c.corner.y();
        EXPECT_EQ(points[CalloutLayout::kStart], c.origin);
    }
}

TEST(CalloutLayoutTest, ClickLaysOutOnlyACollapsedCallout)
{
    const Points collapsed = CalloutLayout::widened({{0, 0}, {0, 50}, {100, 50}, {100, 0}});
    EXPECT_EQ(collapsed[CalloutLayout::kKnee], QPointF(0, 50));
    EXPECT_EQ(collapsed[CalloutLayout::kStart], QPointF(0, 50));
    EXPECT_TRUE(CalloutLayout::needsDefaultLayout(collapsed));
    EXPECT_FALSE(CalloutLayout::needsDefaultLayout(CalloutLayout::fromDrag({100, 600}, {300, 300})));
    // A start just within 10 of the box still counts as collapsed.
    EXPECT_TRUE(CalloutLayout::needsDefaultLayout(CalloutLayout::fromDrag({225, 300}, {170, 300})));
}

TEST(CalloutLayoutTest, HandlesKeepTheBoxUpright)
{
    const Points start = CalloutLayout::fromDrag({0, 0}, {100, 100});
    const Points corner = CalloutLayout::withPointMoved(start, CalloutLayout::kBottomLeft, {40, 80});
    EXPECT_EQ(CalloutLayout::textRect(corner), QRectF(QPointF(40, 80), QPointF(150, 112)));
    EXPECT_EQ(corner[CalloutLayout::kTopLeft].x(), 40);
    EXPECT_EQ(corner[CalloutLayout::kBottomRight].y(), 80);
    const Points knee = CalloutLayout::withPointMoved(start, CalloutLayout::kKnee, {7, 9});
    EXPECT_EQ(CalloutLayout::textRect(knee), CalloutLayout::textRect(start));
    EXPECT_EQ(knee[CalloutLayout::kKnee], QPointF(7, 9));
    const Points top = CalloutLayout::withEdgeMoved(start, 1, {0, 130});
    EXPECT_EQ(CalloutLayout::textRect(top), QRectF(QPointF(50, 88), QPointF(150, 130)));
    EXPECT_EQ(CalloutLayout::withEdgeMoved(start, 7, {0, 130}), start);
}

// Typing grows the box downwards: the top edge stays, the width follows the text; a box
// narrower than 0.999 keeps its width.
TEST(CalloutLayoutTest, FittingGrowsDownwards)
{
    const Points start = CalloutLayout::fromDrag({0, 0}, {100, 100});
    const QRectF fitted = CalloutLayout::textRect(CalloutLayout::fittedTo(start, {60, 50}));
    EXPECT_EQ(fitted, QRectF(QPointF(50, 62), QPointF(110, 112)));
    const QRectF shorter = CalloutLayout::textRect(CalloutLayout::fittedTo(start, {60, 10}));
    EXPECT_EQ(shorter.height(), 24) << "never shorter";
    const Points thin = CalloutLayout::withEdgeMoved(start, 2, {50.5, 0});
    EXPECT_DOUBLE_EQ(CalloutLayout::textRect(CalloutLayout::fittedTo(thin, {60, 50})).width(), 0.5);
}

TEST(CalloutLayoutTest, DrawnBoundsAndHitOutline)
{
    const Points points = CalloutLayout::fromDrag({100, 600}, {170, 540});
    // Leader from (100, 600) through (105, 540) to the left edge's middle (120, 540).
    EXPECT_EQ(CalloutLayout::drawnBounds(points, 1, false), QRectF(QPointF(89, 528), QPointF(220, 611)));
    EXPECT_EQ(CalloutLayout::drawnBounds(points, 1, true), QRectF(QPointF(100, 528), QPointF(220, 600)));
    const QPainterPath thin = CalloutLayout::hitOutline(points, 3);
    const QPainterPath thick = CalloutLayout::hitOutline(points, 6);
    // Stretch 2 below a width of 4, else half the width; the outline reaches one more.
    EXPECT_TRUE(thin.contains(QPointF(104.5, 580)));
    EXPECT_FALSE(thin.contains(QPointF(105.2, 580)));
    EXPECT_TRUE(thick.contains(QPointF(105.2, 580)));
}

struct BorderCase
{
    double width;
    bool cloudy;
    double border;
};

TEST(CalloutLayoutTest, TextBorderWidthRoundsUpAndAddsTheCloud)
{
    const QList<BorderCase> cases = {{0.2, false, 1}, {1, false, 1}, {1.5, false, 2}, {1.005, false, 1},
                                     {1, true, 9},    {0, true, 0},  {-2, false, 0},  {qQNaN(), true, 0}};
    for (const BorderCase &c : cases)
        EXPECT_EQ(RZPDFAnnotationFreeText::textBorderWidth(c.width, c.cloudy), c.border) << c.width << ' ' << c.cloudy;
}

} // namespace
