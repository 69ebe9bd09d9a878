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
