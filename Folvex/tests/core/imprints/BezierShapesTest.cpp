#include "model/imprints/RZBezierShapes.h"

#include <gtest/gtest.h>

using namespace RZBezierShapes;
using Kind = RZBezierPath::Kind;

namespace {

RZBezierPath polyline(const QList<QPointF> &points)
{
    RZBezierPath path;
    for (const QPointF &p : points)
        addPoint(path, p);
    return path;
}

} // namespace

TEST(BezierShapes, LineOutlinesGrowByTheTruncatedStretch)
{
    struct Case
    {
        QPointF from, to;
        double stretch;
        QRectF box;
    };
    const Case cases[] = {
        {{0, 0}, {10, 0}, 2, QRectF(QPointF(-3, -3), QPointF(13, 3))},
        {{0, 0}, {10, 0}, 2.9, QRectF(QPointF(-3, -3), QPointF(13, 3))},
        {{0, 0}, {10, 0}, 0, QRectF(QPointF(-1, -1), QPointF(11, 1))},
        {{5, 10}, {5, 0}, 2, QRectF(QPointF(2, -3), QPointF(8, 13))},
    };
    for (const Case &c : cases) {
        const RZBezierPath outline = bezierPathSelectingLine(c.from, c.to, c.stretch);
        EXPECT_EQ(outline.elementCount(), 5);
        EXPECT_EQ(outline.bounds(), c.box) << c.stretch;
    }
}

TEST(BezierShapes, PolygonEditsKeepStraightElements)
{
    const RZBezierPath path = polyline({{0, 0}, {5, 0}, {5, 0}, {5, 5}});
    EXPECT_EQ(path.elementCount(), 3);
    const RZBezierPath replaced = replacingLastPointWith(path, {0, 0});
    EXPECT_EQ(replaced.elements()[2], (RZBezierPath::Element{Kind::Line, {QPointF(0, 0), {}, {}}}));
    const RZBezierPath closed = removeLastAndClosePath(path);
    ASSERT_EQ(closed.elementCount(), 3);
    EXPECT_EQ(closed.elements()[1].kind, Kind::Line);
    EXPECT_EQ(closed.elements()[2].kind, Kind::Close);
    EXPECT_EQ(removeLastAndClosePath(polyline({{1, 1}})).elementCount(), 1);
    EXPECT_EQ(firstPoint(path), QPointF(0, 0));
}

TEST(BezierShapes, RoundRectanglesStayInsideTheirRectangle)
{
    const RZBezierPath round = bezierPathWithRoundRectInRect(QRectF(10, 10, 100, 50), 8);
    EXPECT_NEAR(round.bounds().left(), 10, 1e-6);
    EXPECT_NEAR(round.bounds().bottom(), 60, 1e-6);
    EXPECT_EQ(round.elements().last().kind, Kind::Close);
}

// A cloud closes around its rectangle, its puffs bulging out by the border; an edge without
// room for a puff has none, and an absurd rectangle still gives a bounded outline.
TEST(BezierShapes, CloudsPuffAroundTheirRectangle)
{
    const RZBezierPath flat = bezierCloudWithRect(QRectF(0, 0, 100, 10), 4);
    ASSERT_FALSE(flat.isEmpty());
    EXPECT_EQ(flat.elements().last().kind, Kind::Close);
    // No left-edge puffs: the upper-left corner is the last curve and ends at (x, y + 6).
    const auto &corner = flat.elements().at(flat.elementCount() - 2);
    EXPECT_EQ(corner.endPoint(), QPointF(0, 6));
    EXPECT_EQ(flat.elements().first().points[0], QPointF(0, 6));

    const RZBezierPath square = bezierCloudWithRect(QRectF(10, 20, 80, 80), 4);
    const QRectF box = square.painterPath().boundingRect();
    EXPECT_TRUE(box.contains(QRectF(10, 20, 80, 80)));
    EXPECT_TRUE(QRectF(10, 20, 80, 80).adjusted(-4, -4, 4, 4).contains(box));
    int leftPuffs = 0;
    for (const auto &element : square.elements())
        leftPuffs += element.kind == Kind::Curve && element.endPoint().x() == 10;
    EXPECT_GE(leftPuffs, 5);

    EXPECT_LE(bezierCloudWithRect(QRectF(0, 0, 1e12, 1e12), 0.5).elementCount(), 40010);
    EXPECT_LE(bezierCloudWithRect(QRectF(0, 0, qQNaN(), 5), 2).elementCount(), 10);
}

// A squiggle zigzags towards its target in teeth of half its length, every other one reaching
// its depth to the right of the way, until it reaches or just passes the target.
TEST(BezierShapes, SquigglesZigzagTowardsTheirTarget)
{
    RZBezierPath path;
    path.moveTo({0, 0});
    squiggleToPoint(path, {9, 0}, 4, 1.5);
    ASSERT_EQ(path.elementCount(), 6);
    EXPECT_EQ(path.elements().at(1).endPoint(), QPointF(2, -1.5));
    EXPECT_EQ(path.elements().at(2).endPoint(), QPointF(4, 0));
    EXPECT_EQ(path.currentPoint(), QPointF(10, -1.5));

    RZBezierPath up;
    up.moveTo({0, 0});
    squiggleToPoint(up, {0, 4}, 4, 1);
    EXPECT_EQ(up.elements().at(1).endPoint(), QPointF(1, 2));

    for (const double length : {0.0, -1.0, qQNaN()}) {
        RZBezierPath none;
        none.moveTo({0, 0});
        squiggleToPoint(none, {10, 0}, length, 1);
        EXPECT_EQ(none.elementCount(), 1) << length;
    }
    RZBezierPath far;
    far.moveTo({0, 0});
    squiggleToPoint(far, {1e12, 0}, 0.001, 1);
    EXPECT_LE(far.elementCount(), 100001);
}
