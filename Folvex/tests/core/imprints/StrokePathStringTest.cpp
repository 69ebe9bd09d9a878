/*
 * Checks the text form of stroke paths in both directions: paths are written to bytes and parsed
 * back, and handwritten bytes are parsed to pin down which lines count. A path is written as its
 * element lines followed by its attribute lines, and a "//" line separates one path from the next.
 * The reader never reports an error here: a line that does not fit is passed over and the rest is
 * still read, so the tests compare element counts and values.
 */
#include "model/imprints/RZStrokePathString.h"

#include "core/imprints/PathFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace RZStrokePathString;
using Kind = RZBezierPath::Kind;

using PathFixtures::segment;

TEST(StrokePathString, WritesElementsThenAttributesAndSeparatesPaths)
{
    EXPECT_EQ(pathStringFromBezier(segment({10, 20}, {30, 40})),
              QByteArray("10.00 20.00 m\n30.00 40.00 l\n0 cap\n0 join\n1.000 strokewidth\n"));
    RZBezierPath curve;
    curve.moveTo({0, 0});
    // 5.125 is exact in binary, so two decimals is a true tie; the expected 5.12 rounds it to the
    // even digit.
    curve.curveTo({1, 2}, {3, 4}, {5.125, 6});
    curve.closePath();
    curve.setLineCapStyle(RZBezierPath::RoundCap);
    curve.convertToSVG();
    curve.setFilled(true);
    // The first path is not marked as SVG, so its text ends at the stroke width, while the second
    // also gets its filled and stroked lines.
    const QByteArray two = pathStringFromBezierPaths({segment({0, 0}, {1, 1}), curve});
    EXPECT_EQ(two, QByteArray("0.00 0.00 m\n1.00 1.00 l\n0 cap\n0 join\n1.000 strokewidth\n//\n"
                              "0.00 0.00 m\n1.00 2.00 3.00 4.00 5.12 6.00 c\nh\n1 cap\n0 join\n1.000 strokewidth\n"
                              "1 filled\n1 stroked\n"));
    const QList<RZBezierPath> back = bezierPathsFromString(two);
    ASSERT_EQ(back.size(), 2);
    // Move, curve and close make three elements; the attribute lines add none.
    EXPECT_EQ(back[1].elementCount(), 3);
    EXPECT_EQ(back[1].elements()[2].kind, Kind::Close);
    EXPECT_TRUE(back[1].isSVG() && back[1].filled() && back[1].stroked());
    EXPECT_EQ(back[1].lineCapStyle(), 1);
    // No paths give no bytes, but empty bytes read back as one empty path, so an empty list does
    // not survive the round trip.
    EXPECT_TRUE(pathStringFromBezierPaths({}).isEmpty());
}

TEST(StrokePathString, ReadsOnlyLinesThatFitARow)
{
    struct Case
    {
        const char *text;
        qsizetype elements;
    };
    const Case cases[] = {
        {"", 0},
        {"1 2 m\n3 4 l\n", 2},
        {"1  2 m\n", 0},            // doubled space
        {"1 2 3 m\n", 0},           // a number too many
        {"h x\n", 0},               // a close with a further token
        {"h\n", 1},
        {"1 2 m \n", 0},            // trailing space
        {"1 2 3 4 5 6 c\n", 1},
        {"1 2 3 4 5 c\n", 0},
        {"nan 2 m\n1 inf l\n", 0},  // non-finite points are dropped
        {"abc def m\n", 1},         // text that is no number reads as 0
    };
    // None of these texts holds a separator, so one path must come back even when its lines are
    // all refused; the assertion also guards paths[0].
    for (const Case &c : cases) {
        const QList<RZBezierPath> paths = bezierPathsFromString(QByteArray(c.text));
        ASSERT_EQ(paths.size(), 1) << c.text;
        EXPECT_EQ(paths[0].elementCount(), c.elements) << c.text;
    }
}

TEST(StrokePathString, NonNumbersAndHugeValuesNeverReachThePath)
{
    // A control point with a nan in it is replaced as a whole by the curve's end point: "nan 4"
    // becomes (7, 8), and its usable 4 is lost.
    const QList<RZBezierPath> nanControls = bezierPathsFromString(QByteArray("0 0 m\nnan nan 1 1 7 8 c\n1 2 nan 4 7 8 c\n"));
    const auto &curves = nanControls[0].elements();
    EXPECT_EQ(curves[1].points[0], QPointF(7, 8));
    EXPECT_EQ(curves[1].points[1], QPointF(1, 1));
    EXPECT_EQ(curves[2].points[1], QPointF(7, 8));
    // A later strokewidth line replaces an earlier one, and nan reads as width 1, so nothing of
    // the 1e30 remains.
    const RZBezierPath huge = bezierPathsFromString(QByteArray("1e38 -1e300 m\n2 cap\n1e30 strokewidth\nnan strokewidth\n"))[0];
    EXPECT_EQ(huge.elements()[0].points[0], QPointF(kMaxCoordinate, -kMaxCoordinate));
    EXPECT_EQ(huge.lineCapStyle(), 2);
    EXPECT_EQ(huge.lineWidth(), 1.0f);
    const RZBezierPath wide = bezierPathsFromString(QByteArray("1e30 strokewidth\n"))[0];
    EXPECT_EQ(wide.lineWidth(), float(kMaxWidth));
}

TEST(StrokePathString, SplitsAtSeparatorsMapsPointsAndKeepsTwoDecimals)
{
    EXPECT_EQ(bezierPathsFromString(QByteArray("//\n//\n")).size(), 3);
    // QTransform applies the scale before the translation: (1, 2) becomes (2, 4), then (12, 24).
    // The stroke width is not transformed and stays 2.
    const QList<RZBezierPath> moved = bezierPathsFromString(QByteArray("1 2 m\n3 4 5 6 7 8 c\n2 strokewidth\n"),
                                                            QTransform::fromTranslate(10, 20).scale(2, 2));
    EXPECT_EQ(moved[0].elements()[0].points[0], QPointF(12, 24));
    EXPECT_EQ(moved[0].elements()[1].points[2], QPointF(24, 36));
    EXPECT_EQ(moved[0].lineWidth(), 2.0f);
    const QByteArray small = pathStringFromBezier(segment({0.004, 0}, {1, 1}));
    EXPECT_EQ(bezierPathsFromString(small)[0].elements()[0].points[0], QPointF(0, 0));
}

TEST(StrokePathString, AMillionPointsAreAllRead)
{
    QByteArray text("0 0 m\n");
    for (int i = 1; i < 1000000; ++i)
        text += QByteArray::number(i % 500) + ' ' + QByteArray::number(i % 700) + " l\n";
    const QList<RZBezierPath> paths = bezierPathsFromString(text);
    EXPECT_EQ(paths[0].elementCount(), 1000000);
}
