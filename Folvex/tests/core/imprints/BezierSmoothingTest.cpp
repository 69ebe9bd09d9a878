/*
 * Feeds polylines to smoothPath and checks the curves that come back: exact control points for
 * tiny inputs, finite numbers for degenerate ones, and closeness and economy for long noisy ones.
 * The helpers build the input, count curves and measure how far a point lies from the flattened
 * result. Random input comes from generators with fixed seeds, so the engine yields the same
 * sequence on every run.
 */
#include "model/imprints/RZBezierSmoothing.h"

#include <gtest/gtest.h>

#include <QPainterPath>

#include <cmath>
#include <numbers>
#include <random>

using RZBezierSmoothing::smoothPath;
using Kind = RZBezierPath::Kind;

namespace {

// Repeated points are kept as zero-length lines, which the tests with coincident points rely on.
RZBezierPath polyline(const QList<QPointF> &points)
{
    RZBezierPath path;
    for (const QPointF &p : points)
        path.isEmpty() ? path.moveTo(p) : path.lineTo(p);
    return path;
}

qsizetype curveCount(const RZBezierPath &path)
{
    return std::count_if(path.elements().cbegin(), path.elements().cend(),
                         [](const RZBezierPath::Element &e) { return e.kind == Kind::Curve; });
}

// Looks at the control points as well as the end points, as a division by a zero length could
// spoil either.
bool allFinite(const RZBezierPath &path)
{
    for (const auto &element : path.elements())
        for (const QPointF &p : element.points)
            if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
                return false;
    return true;
}

// Shortest distance from the point to any segment. With fewer than two vertices it stays infinite,
// so an empty result fails the distance check instead of passing it.
double distanceToPolyline(const QPolygonF &flattened, QPointF p)
{
    double best = INFINITY;
    for (qsizetype i = 1; i < flattened.size(); ++i) {
        const QPointF a = flattened.at(i - 1);
        const QPointF b = flattened.at(i);
        const QPointF ab = b - a;
        const double len2 = QPointF::dotProduct(ab, ab);
        // The clamp keeps the nearest point on the segment: for (0, 0) to (10, 0) and p = (12, 0),
        // 1.2 becomes 1 and the distance is 2. A segment of no length counts as its start point,
        // which avoids dividing by zero.
        const double t = len2 == 0 ? 0 : std::clamp(QPointF::dotProduct(p - a, ab) / len2, 0.0, 1.0);
        const QPointF d = a + ab * t - p;
        best = std::min(best, std::hypot(d.x(), d.y()));
    }
    return best;
}

} // namespace

TEST(BezierSmoothing, SmallRunsGiveTheirExactCurves)
{
    // Three points in a line need a single curve: the move and one curve make two elements.
    const RZBezierPath collinear = smoothPath(polyline({{0, 0}, {5, 0}, {10, 0}}));
    ASSERT_EQ(collinear.elementCount(), 2);
    EXPECT_EQ(collinear.elements()[1].points[2], QPointF(10, 0));
    EXPECT_NEAR(collinear.elements()[1].points[0].y(), 0, 1e-9);

    const RZBezierPath two = smoothPath(polyline({{0, 0}, {9, 0}}));
    ASSERT_EQ(two.elementCount(), 2);
    // Two points give a straight curve with its control points at the thirds, 3 and 6 of 9.
    EXPECT_EQ(two.elements()[1].points[0], QPointF(3, 0));
    EXPECT_EQ(two.elements()[1].points[1], QPointF(6, 0));

    // The closing element is dropped: the smoothed path ends at the last point and does not return
    // to the first.
    RZBezierPath closed = polyline({{0, 0}, {10, 0}, {10, 10}});
    closed.closePath();
    const RZBezierPath open = smoothPath(closed);
    EXPECT_EQ(open.elements().last().kind, Kind::Curve);
    EXPECT_EQ(open.currentPoint(), QPointF(10, 10));
}

TEST(BezierSmoothing, OnePointOrCoincidentPointsGiveATinyCircleNeverNonNumbers)
{
    for (const RZBezierPath &input : {polyline({{5, 5}}), polyline({{5, 5}, {5, 5}, {5, 5}, {5, 5}})}) {
        const RZBezierPath circle = smoothPath(input);
        ASSERT_FALSE(circle.isEmpty());
        EXPECT_TRUE(allFinite(circle));
        const QRectF box = circle.bounds();
        // The circle is 0.1 wide around the point, so a single dot still has an outline with some
        // extent.
        EXPECT_NEAR(box.width(), 0.1, 1e-6);
        EXPECT_NEAR(box.center().x(), 5, 1e-9);
    }
    EXPECT_TRUE(smoothPath(RZBezierPath()).isEmpty());
    const RZBezierPath repeats = smoothPath(polyline({{0, 0}, {0, 0}, {4, 0}, {4, 0}, {8, 3}, {8, 3}}));
    EXPECT_TRUE(allFinite(repeats));
}

TEST(BezierSmoothing, NoisyCircleBecomesFewCurvesWithinFourPoints)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> noise(-0.8, 0.8);
    QList<QPointF> points;
    for (int i = 0; i < 500; ++i) {
        const double a = 2 * std::numbers::pi * i / 500;
        // Noise of up to 0.8 on each axis moves a point at most about 1.13 from the circle of
        // radius 100, well within the 4 allowed below.
        points.append({300 + 100 * std::cos(a) + noise(random), 400 + 100 * std::sin(a) + noise(random)});
    }
    const RZBezierPath smooth = smoothPath(polyline(points));
    // With 500 points, at most 100 curves means that a curve covers about five points or more on
    // average.
    EXPECT_LE(curveCount(smooth), 100);
    EXPECT_TRUE(allFinite(smooth));
    // value(0) gives an empty polygon when there is no subpath, where at(0) would be out of range.
    const QPolygonF flattened = smooth.painterPath().toSubpathPolygons().value(0);
    for (const QPointF &p : points)
        ASSERT_LE(distanceToPolyline(flattened, p), 4.0);
}

TEST(BezierSmoothing, LongRunsNeedNoFixedBufferAndNoDeepRecursion)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<double> step(-3, 3);
    QList<QPointF> points{{0, 0}};
    // A random walk hardly fits any smooth curve, which forces a great many splits over its 20000
    // points.
    for (int i = 1; i < 20000; ++i)
        points.append(points.last() + QPointF(step(random), step(random)));
    const RZBezierPath smooth = smoothPath(polyline(points));
    EXPECT_GT(curveCount(smooth), 0);
    EXPECT_TRUE(allFinite(smooth));
    // Compared exactly: smoothing may move the way between, but not the end.
    EXPECT_EQ(smooth.currentPoint(), points.last());
}
