/*
 * Checks object geometry from the stored bytes upwards: decoding control points, building and
 * turning rectangles, hit tests, line arithmetic and line endings, and last the geometry of a
 * whole object. All but the last test work on plain values without an object or page. The last one
 * edits an object's box and confirms that the engine object follows. Many expected indexes rest on
 * the corner order: the origin, then the far y, the far corner, and the far x.
 */
#include "ImprintTestSupport.h"

#include "model/imprints/RZControlPointData.h"
#include "model/imprints/RZControlPoints.h"
#include "model/imprints/RZGraphicsUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// Corners 0 to 3 are (0, 0), (0, size), (size, size) and (size, 0). Side i starts at corner i, so
// side 0 lies on x = 0 and side 3 on y = 0.
RZControlPoints square(double size)
{
    return RZControlPoints::rectangle(QPointF(0, 0), QPointF(size, size));
}

void expectPoints(const RZControlPoints &points, std::initializer_list<QPointF> expected)
{
    // The count is asserted first so that at(i) stays within the list. A failure leaves this
    // helper only, and the calling test goes on.
    ASSERT_EQ(points.count(), qsizetype(expected.size()));
    qsizetype i = 0;
    for (QPointF p : expected) {
        EXPECT_NEAR(points.at(i).x(), p.x(), 1e-9) << "point " << i;
        EXPECT_NEAR(points.at(i).y(), p.y(), 1e-9) << "point " << i;
        ++i;
    }
}

TEST(ControlPointDataTest, StoredBytesAreBigEndianSinglePrecision)
{
    // A point is eight bytes, x before y: 3F800000 is 1.0 and 40000000 is 2.0.
    const auto decoded = RZControlPointData::decode(QByteArray::fromHex("3F80000040000000"));
    ASSERT_TRUE(decoded.points);
    expectPoints(*decoded.points, {QPointF(1, 2)});
    EXPECT_EQ(RZControlPointData::encode(RZControlPoints({QPointF(0.1, 0)})).toHex(), "3dcccccd00000000");
    // Writing narrows to single precision and reading widens exactly.
    const RZControlPoints back = *RZControlPointData::decode(RZControlPointData::encode(square(1.0 / 3))).points;
    EXPECT_EQ(back.at(2).x(), double(float(1.0 / 3)));
}

TEST(ControlPointDataTest, DamagedValues)
{
    struct Case
    {
        const char *name;
        QByteArray data;
        qsizetype points; // -1: refused
    };
    // A point takes 8 bytes and a remainder is dropped, so 20 bytes give two points and leave four
    // bytes over. Too few bytes make an empty list, while one point above the cap is refused with
    // a problem text.
    const Case cases[] = {
        {"five floats give two points", QByteArray(20, '\0'), 2},
        {"three bytes give none", QByteArray(3, '\0'), 0},
        {"empty", QByteArray(), 0},
        {"at the cap", QByteArray(RZControlPointData::kMaxPoints * 8, '\0'), RZControlPointData::kMaxPoints},
        {"beyond the cap", QByteArray((RZControlPointData::kMaxPoints + 1) * 8, '\0'), -1},
    };
    for (const Case &c : cases) {
        const auto decoded = RZControlPointData::decode(c.data);
        if (c.points < 0) {
            EXPECT_FALSE(decoded.points) << c.name;
            EXPECT_FALSE(decoded.problem.isEmpty()) << c.name;
        } else {
            ASSERT_TRUE(decoded.points) << c.name;
            EXPECT_EQ(decoded.points->count(), c.points) << c.name;
        }
    }
    // NaN comes through for the object to fall back on.
    EXPECT_FALSE(RZControlPointData::decode(QByteArray::fromHex("7FC000003F800000")).points->isFinite());
}

TEST(ControlPointsTest, RectanglesAndTheirRotation)
{
    const RZControlPoints flat = RZControlPoints::rectangle(QPointF(10, 20), QPointF(110, 70));
    expectPoints(flat, {QPointF(10, 20), QPointF(10, 70), QPointF(110, 70), QPointF(110, 20)});
    EXPECT_EQ(flat.boundsWithRotation().rect, QRectF(10, 20, 100, 50));
    EXPECT_EQ(flat.boundsWithRotation().angle, 0);

    const RZControlPoints turned = RZControlPoints::rectangle(QPointF(10, 20), QPointF(110, 70), 90);
    // The turn is about the first corner and takes an offset (dx, dy) to (-dy, dx): corner (10,
    // 70) is (0, 50) away and lands on (-40, 20).
    expectPoints(turned, {QPointF(10, 20), QPointF(-40, 20), QPointF(-40, 120), QPointF(10, 120)});
    // The box comes back unturned, 100 by 50, with the angle beside it, whereas drawnBounds() is
    // the upright box around the turned points, 50 by 100.
    const auto rotated = turned.boundsWithRotation();
    EXPECT_NEAR(rotated.angle, 90, 1e-4);
    EXPECT_NEAR(rotated.rect.x(), 10, 1e-9);
    EXPECT_NEAR(rotated.rect.width(), 100, 1e-4);
    EXPECT_NEAR(rotated.rect.height(), 50, 1e-4);
    EXPECT_EQ(turned.drawnBounds(), QRectF(-40, 20, 50, 100));
}

TEST(ControlPointsTest, SelectionAreaAndHandles)
{
    // The margin before the origin fits 1 + 2.5 / zoom, so 3.5 at zoom 1 and 2.25 at zoom 2. The
    // size grows by twice that and 0.5 more: 7.5 and 5.
    EXPECT_EQ(RZControlPoints::rectExpandedForSelection(QRectF(0, 0, 100, 100), 1), QRectF(-3.5, -3.5, 107.5, 107.5));
    EXPECT_EQ(RZControlPoints::rectExpandedForSelection(QRectF(0, 0, 100, 100), 2), QRectF(-2.25, -2.25, 105, 105));

    const RZControlPoints points({QPointF(100, 100)});
    // At zoom 2 the handle reaches from 98 up to, but not including, 102.
    EXPECT_EQ(points.controlPointIndexAt(QPointF(98, 100), 2), 0);
    EXPECT_EQ(points.controlPointIndexAt(QPointF(101.99, 100), 2), 0);
    EXPECT_EQ(points.controlPointIndexAt(QPointF(102, 100), 2), -1);
    EXPECT_EQ(points.controlPointIndexAt(QPointF(97.9, 100), 2), -1);

    const RZControlPoints box = square(100);
    EXPECT_EQ(box.controlSideIndexAt(QPointF(50, 2), 1), 3);
    EXPECT_EQ(box.controlPointIndexAt(QPointF(50, 2), 1), -1);
    EXPECT_EQ(box.controlSideIndexAt(QPointF(2, 50), 1), 0);
    EXPECT_EQ(box.controlSideIndexAt(QPointF(50, 50), 1), -1);
    // The point lies right on the segment, but two points make a line and not a box, so there is
    // no side to hit.
    EXPECT_EQ(RZControlPoints({QPointF(0, 0), QPointF(100, 0)}).controlSideIndexAt(QPointF(50, 0), 1), -1);
    // The origin is the opposite corner, two places on and counted modulo four: 0 gives 2 and 3
    // gives 1.
    EXPECT_EQ(box.indexOriginForControlPoint(0), 2);
    EXPECT_EQ(box.indexOriginForControlPoint(3), 1);
}

TEST(ControlPointsTest, TranslateViaControlPointKeepsRectanglesRectangular)
{
    RZControlPoints box = square(10);
    // Corner 1 is (0, 10). Its x change carries over to corner 0 and its y change to corner 2,
    // which keeps the box upright, and the opposite corner 3 stays.
    box.translateViaControlPoint(1, QSizeF(5, 5));
    expectPoints(box, {QPointF(5, 0), QPointF(5, 15), QPointF(10, 15), QPointF(10, 0)});

    RZControlPoints turned = RZControlPoints::rectangle(QPointF(0, 0), QPointF(10, 10), 30);
    const RZControlPoints before = turned;
    // Turned by 30 degrees, no neighbour shares an x or a y with the moved corner, and the other
    // three must stay exactly as they were.
    turned.translateViaControlPoint(2, QSizeF(1, 1));
    EXPECT_EQ(turned.at(0), before.at(0));
    EXPECT_EQ(turned.at(1), before.at(1));
    EXPECT_EQ(turned.at(3), before.at(3));
}

TEST(ControlPointsTest, ChangesCountFromAHundredthOfAPoint)
{
    RZControlPoints line({QPointF(0, 0), QPointF(10, 10)});
    EXPECT_FALSE(line.transform(QTransform::fromTranslate(0.001, 0.001)));
    // The same small move counts here because 0.004 rounds to 0.00 and 0.005 to 0.01: values are
    // compared by their hundredths, not by the distance moved.
    RZControlPoints nearBoundary({QPointF(0.004, 0)});
    EXPECT_TRUE(nearBoundary.transform(QTransform::fromTranslate(0.001, 0)));
}

TEST(ControlPointsTest, RoundingToWholePointsGoesHalfAwayFromZero)
{
    RZControlPoints points({QPointF(-10.5, -0.4), QPointF(2.5, -2.6)});
    points.roundToWholePoints();
    expectPoints(points, {QPointF(-11, 0), QPointF(3, -3)});
}

TEST(GraphicsUtilTest, Directions)
{
    struct Case
    {
        QPointF from, to;
        double degrees;
    };
    // Angles run above 0 up to and including 360, so a segment along positive x gives 360, and so
    // does one without length. From (5, 5) to (4, 6) the offset is (-1, 1), hence 135.
    const Case cases[] = {{{0, 0}, {1, 1}, 45},   {{0, 0}, {1, -1}, 315}, {{0, 0}, {0, 0}, 360},
                          {{0, 0}, {1, 0}, 360},  {{0, 0}, {0, 1}, 90},   {{0, 0}, {-1, 0}, 180},
                          {{0, 0}, {0, -1}, 270}, {{5, 5}, {4, 6}, 135}};
    for (const Case &c : cases)
        EXPECT_NEAR(RZGraphicsUtil::angleDegreesOfLineSegment(c.from, c.to), c.degrees, 1e-9)
            << c.to.x() << "," << c.to.y();
}

TEST(GraphicsUtilTest, IntersectionsAndApproximateEquality)
{
    EXPECT_FALSE(RZGraphicsUtil::intersectionOfLine({0, 0}, {1, 1}, {0, 1}, {1, 2}));
    const auto crossing = RZGraphicsUtil::intersectionOfLine({0, 0}, {2, 2}, {0, 2}, {2, 0});
    ASSERT_TRUE(crossing);
    EXPECT_TRUE(crossing->onBothSegments);
    EXPECT_EQ(crossing->point, QPointF(1, 1));
    // The lines y = x and y = 3 - x meet at (1.5, 1.5), past the end of both segments. The point
    // is still reported, with the flag false.
    const auto outside = RZGraphicsUtil::intersectionOfLine({0, 0}, {1, 1}, {3, 0}, {2, 1});
    ASSERT_TRUE(outside);
    EXPECT_FALSE(outside->onBothSegments);
    EXPECT_EQ(outside->point, QPointF(1.5, 1.5));
    // The exact crossing is (2.0009, 2.00096). Plain rounding to thousandths would give 2.001 for
    // x and plain cutting off 2.0 for y, so neither alone meets both expectations.
    const auto cut = RZGraphicsUtil::intersectionOfLine({2.0009, 0}, {2.0009, 4}, {0, 2.00096}, {4, 2.00096});
    ASSERT_TRUE(cut);
    EXPECT_DOUBLE_EQ(cut->point.x(), 2.0);
    EXPECT_DOUBLE_EQ(cut->point.y(), 2.001);

    EXPECT_TRUE(RZGraphicsUtil::pointApproxEqual({1.0004, 0}, {1.0, 0}));
    EXPECT_FALSE(RZGraphicsUtil::pointApproxEqual({1.0006, 0}, {1.0, 0}));
    // Distance is to the line drawn out: x = 50 lies far past the segment's end at 10, and the
    // answer is still 3.
    EXPECT_DOUBLE_EQ(RZGraphicsUtil::distanceToLine({0, 0}, {10, 0}, {50, 3}), 3);
    EXPECT_TRUE(RZGraphicsUtil::coincidentLinesDrawnOut({0, 0}, {1, 1}, {5, 5}, {6, 6}));
}

TEST(GraphicsUtilTest, LineEndings)
{
    QPainterPath fill, line;
    RZGraphicsUtil::drawLineEnd(QStringLiteral("OpenArrow"), fill, 2, 1, {0, 0}, {10, 0}, line);
    EXPECT_TRUE(fill.isEmpty());
    ASSERT_EQ(line.elementCount(), 3);
    // The arms end at (√3, 1) and (√3, -1) in either order, which is 2 units from (0, 0) and 30
    // degrees to each side of the line.
    EXPECT_NEAR(line.elementAt(0).x, std::sqrt(3.0), 1e-9);
    EXPECT_NEAR(std::abs(line.elementAt(0).y), 1, 1e-9);
    EXPECT_NEAR(line.elementAt(2).x, std::sqrt(3.0), 1e-9);
    EXPECT_NEAR(line.elementAt(0).y, -line.elementAt(2).y, 1e-9);

    QPainterPath closed, nothing;
    RZGraphicsUtil::drawLineEnd(QStringLiteral("ClosedArrow"), closed, 2, 1, {0, 0}, {10, 0}, nothing);
    // Both endings write to the same two paths, so the empty line path covers the closed arrow and
    // the unknown name alike.
    RZGraphicsUtil::drawLineEnd(QStringLiteral("Unknown"), closed, 2, 1, {0, 0}, {10, 0}, nothing);
    EXPECT_TRUE(nothing.isEmpty());
    EXPECT_FALSE(closed.isEmpty());
}

TEST(GraphicsUtilTest, LargestCenteredRect)
{
    const QSizeF same = RZGraphicsUtil::largestCenteredRectSize(QSizeF(100, 50), 0);
    EXPECT_NEAR(same.width(), 100, 1e-3);
    EXPECT_NEAR(same.height(), 50, 1e-3);
    const QSizeF turned = RZGraphicsUtil::largestCenteredRectSize(QSizeF(100, 100), std::numbers::pi_v<float> / 4);
    // The angle is in radians. At 45 degrees a square of side 100 has an upright box 141.4 wide,
    // and the result may not exceed it.
    EXPECT_LT(turned.width(), 100 * std::sqrt(2.0) + 1e-3);
}

// The position and size an inspector sets move the box and the engine object with it; a corner
// dragged out of line is squared again into the box it spans.
TEST(ImprintGeometryTest, PositionSizeAndSquaringFollowTheBox)
{
    const auto box = imprintWithDictionary({}, {0, 0, 100, 100});
    ImprintGeometry &geometry = box->geometry();
    geometry.setXPosition(20);
    geometry.setYPosition(30);
    geometry.setWidth(50);
    geometry.setHeight(40);
    EXPECT_EQ(geometry.boundsWithRotation().rect, QRectF(20, 30, 50, 40));
    EXPECT_EQ(geometry.width(), 50);
    EXPECT_EQ(geometry.height(), 40);
    EXPECT_EQ(box->pdfImprint()->rect(), QRectF(20, 30, 50, 40));
    // The zoom 1 margins apply: 3.5 off the origin and 7.5 onto the size.
    EXPECT_EQ(geometry.selectionBoundsWithZoom(1), QRectF(16.5, 26.5, 57.5, 47.5));

    // The box was (20, 30) to (70, 70). Corner 2 alone stretches the spanned box to (90, 90), and
    // normalizeRectangle() then puts all four corners on it.
    geometry.setControlPointToPoint({90, 90}, 2);
    EXPECT_EQ(geometry.drawnBounds(), QRectF(20, 30, 70, 60));
    geometry.normalizeRectangle();
    expectPoints(geometry.controlPoints(), {{20, 30}, {20, 90}, {90, 90}, {90, 30}});
    EXPECT_EQ(box->pdfImprint()->rect(), QRectF(20, 30, 70, 60));
}

} // namespace
