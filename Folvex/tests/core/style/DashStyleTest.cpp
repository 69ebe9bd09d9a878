/*
 * Checks how dash styles convert between style numbers, pattern arrays and QPen dashes, how line
 * ends are named and shaped, and how a line preview is painted. The conversions run from tables of
 * cases, and one pen is reused across calls so that leftovers from an earlier call show.
 * LogCapture collects the messages that bad input leaves, so where it is declared decides which
 * calls are counted. The preview goes into a small image whose pixels are then sampled.
 */
#include "core/LogCapture.h"
#include "model/style/DashStyle.h"
#include "model/style/LineEnds.h"
#include "model/style/LinePreview.h"

#include <QImage>
#include <QPainter>
#include <QPen>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Compares the four edges rather than position and size, so a failure names the side that moved.
// The tolerance absorbs rounding in the path arithmetic.
void expectNear(const QRectF &actual, const QRectF &expected)
{
    EXPECT_NEAR(actual.left(), expected.left(), 1e-5);
    EXPECT_NEAR(actual.top(), expected.top(), 1e-5);
    EXPECT_NEAR(actual.right(), expected.right(), 1e-5);
    EXPECT_NEAR(actual.bottom(), expected.bottom(), 1e-5);
}

} // namespace

TEST(DashStyle, StylesAndPatternArraysConvert)
{
    // Order matters as well as content: {2, 8, 2, 1} holds the same numbers as style 5's {8, 2, 1,
    // 2} and still reads as 1, the answer for four numbers that match no style. An empty list
    // reads as 0.
    const struct
    {
        QList<double> pattern;
        int style;
    } cases[] = {
        {{1, 2}, 0},       {{1, 2, 0, 0}, 3}, {{8, 2, 1, 2}, 5}, {{2, 8, 2, 1}, 1},
        {{1, 2, 0, 0.5}, 1}, {{}, 0},          {{1, 1, 0, 0}, 2}, {{7, 2, 0, 0}, 4},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DashStyle::styleFromPatternArray(c.pattern), c.style) << c.pattern.size();
    // The round trip covers 2 to 5 because the other numbers tried here have no array to come back
    // from.
    for (int style = 2; style <= 5; ++style)
        EXPECT_EQ(DashStyle::styleFromPatternArray(DashStyle::patternArrayFromStyle(style)), style);
    EXPECT_EQ(DashStyle::patternArrayFromStyle(4), (QList<double>{7, 2, 0, 0}));
    for (const int style : {1, 0, 6, -1})
        EXPECT_TRUE(DashStyle::patternArrayFromStyle(style).isEmpty());
    // As the controls read them: none is no stroke, empty is solid.
    EXPECT_EQ(DashStyle::styleOf(std::nullopt), 0);
    // An empty list means something else here: styleFromPatternArray gives 0 for it, styleOf gives
    // 1.
    EXPECT_EQ(DashStyle::styleOf(QList<double>()), 1);
    EXPECT_EQ(DashStyle::styleOf(QList<double>{9, 9, 9, 9}), 1);
}

TEST(DashStyle, PensTakeTheDashInWidths)
{
    QPen pen;
    DashStyle::setLinePattern(pen, 3, 2.5);
    EXPECT_DOUBLE_EQ(pen.widthF(), 2.5);
    // QPen measures dashes in pen widths, so style 3's {1, 2, 0, 0} is not divided by 2.5; it just
    // loses its zero pair.
    EXPECT_EQ(pen.dashPattern(), (QList<qreal>{1, 2}));
    DashStyle::setLinePattern(pen, 5, 2);
    EXPECT_EQ(pen.dashPattern(), (QList<qreal>{8, 2, 1, 2}));
    // Solid, none and unknown styles set the width only.
    for (const int style : {1, 0, -1, 9}) {
        // The pen still carries style 5's dash from above. It has to survive, so a caller that
        // reuses a pen for a solid line must clear the dash itself.
        DashStyle::setLinePattern(pen, style, 3);
        EXPECT_DOUBLE_EQ(pen.widthF(), 3);
        EXPECT_EQ(pen.dashPattern(), (QList<qreal>{8, 2, 1, 2})) << style;
    }
}

TEST(DashStyle, PatternArraysFromFilesBecomeDrawableDashes)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        // Absolute lengths, divided by the width: {2, 4, 0, 2} joins to 2 on and 4 + 0 + 2 = 6
        // off, which at width 2 gives {1, 3}.
        QList<double> lengths;
        QList<qreal> dash; // in widths of 2; empty for solid
    } cases[] = {
        {{}, {}},
        {{4, 2, 0, 0}, {2, 1}},          // trailing zero pair dropped
        {{4}, {2, 2}},                   // an odd list repeats
        {{2, 4, 0, 2}, {1, 3}},          // a zero dash joins the gaps
        {{2, 0, 2, 4}, {2, 2}},          // a zero gap joins the dashes
        {{0, 0}, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DashStyle::qtDashPattern(c.lengths, 2), c.dash) << c.lengths.size();

    // The result is cut to 512 entries, an even number, as QPen expects dashes and gaps in pairs.
    const QList<double> many(600, 1.0);
    EXPECT_EQ(DashStyle::qtDashPattern(many, 1).size(), 512);
    for (const QList<double> &bad : {QList<double>{1, nan}, QList<double>{3, -1}}) {
        // Made anew for each list, so the count of one message belongs to that list alone.
        LogCapture log;
        // Starts out dashed, so a solid pen afterwards proves that the bad array reset it.
        QPen pen(Qt::black, 1, Qt::DashLine);
        DashStyle::setLinePatternFromArray(pen, bad);
        EXPECT_EQ(pen.style(), Qt::SolidLine);
        EXPECT_EQ(log.lines().size(), 1);
    }
}

TEST(LineEnds, NamesReadAsIndexes)
{
    LogCapture log;
    EXPECT_EQ(LineEnds::indexesOf({u"Circle"_s}).start, 1);
    EXPECT_EQ(LineEnds::indexesOf({u"Circle"_s}).end, 0);
    // A missing second name gives 0 without a message; an unknown one also gives 0 but is logged,
    // as the next call shows.
    EXPECT_TRUE(log.lines().isEmpty());
    const LineEnds::Indexes unknown = LineEnds::indexesOf({u"Arrow"_s, u"Slash"_s});
    EXPECT_EQ(unknown.start, 0);
    EXPECT_EQ(unknown.end, 9);
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().first().contains(u"invalid strokenEndpoints"_s));
    EXPECT_EQ(LineEnds::indexesOf({}).start, 0);
}

TEST(LineEnds, EndShapesSitOnTheLine)
{
    const LineEnds::Paths butt = LineEnds::generate({6, 7}, {38, 7}, u"Butt"_s, u"None"_s, 2);
    EXPECT_FALSE(butt.fill.has_value());
    // The bar at the start is 10 high, five times the width of 2, and centred on y = 7, so it
    // spans 2 to 12.
    expectNear(butt.line.boundingRect(), QRectF(6, 2, 32, 10));

    const LineEnds::Paths circle = LineEnds::generate({10, 7}, {38, 7}, u"Circle"_s, u"None"_s, 2);
    ASSERT_TRUE(circle.fill.has_value());
    // Radius 5 around the start point (10, 7) gives 5 to 15 across and 2 to 12 in height.
    expectNear(circle.fill->boundingRect(), QRectF(5, 2, 10, 10));

    // Arrows point away from the line, reversed ones back into it; wings 10 long at 30°.
    const LineEnds::Paths arrows = LineEnds::generate({6, 7}, {38, 7}, u"ClosedArrow"_s, u"ClosedArrow"_s, 2);
    ASSERT_TRUE(arrows.fill.has_value());
    const QRectF box = arrows.fill->boundingRect();
    EXPECT_NEAR(box.left(), 6, 0.01);
    EXPECT_NEAR(box.right(), 38, 0.01);
    // Each wing rises 10 * sin 30° = 5 from the line, so both together are 10 high.
    EXPECT_NEAR(box.height(), 10, 0.01);
    EXPECT_TRUE(arrows.fill->contains(QPointF(10, 7)));
    EXPECT_TRUE(arrows.fill->contains(QPointF(34, 7)));
    const LineEnds::Paths reversed = LineEnds::generate({14, 7}, {30, 7}, u"RClosedArrow"_s, u"RClosedArrow"_s, 2);
    // Reversed wings reach outwards past the end point by 10 * cos 30° = 8.66, so the left edge is
    // 14 - 8.66 = 5.34.
    EXPECT_NEAR(reversed.fill->boundingRect().left(), 14 - 10 * std::sqrt(3.0) / 2, 0.01);
    EXPECT_NEAR(reversed.fill->boundingRect().right(), 30 + 10 * std::sqrt(3.0) / 2, 0.01);
    // The end's fill path exists, empty, when the end draws a stroke.
    EXPECT_TRUE(LineEnds::generate({6, 7}, {38, 7}, u"None"_s, u"Butt"_s, 2).fill.has_value());
}

TEST(LinePreview, PicturesShowDashesEndsAndNoLine)
{
    auto paint = [](int start, int style, int end, bool showNone) {
        QImage image(44, 14, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        // Puts the origin at the bottom left with y pointing up; dark() undoes this by reading row
        // 13 - yUp.
        painter.translate(0, 14);
        painter.scale(1, -1);
        LinePreview::paintLine(painter, start, style, end, showNone, Qt::black, Qt::gray);
        return image;
    };
    auto dark = [](const QImage &image, int x, int yUp) { return qGray(image.pixel(x, 13 - yUp)) < 100; };
    const QImage solid = paint(0, 1, 0, false);
    EXPECT_TRUE(dark(solid, 7, 7));
    EXPECT_TRUE(dark(solid, 37, 7));
    // Counts steps from dark to light along the line; a solid line would give 0.
    int gaps = 0;
    const QImage dashed = paint(0, 3, 0, false);
    for (int x = 8; x < 37; ++x)
        gaps += dark(dashed, x, 7) && !dark(dashed, x + 1, 7);
    EXPECT_GE(gaps, 3);
    const QImage none = paint(4, 0, 4, true);
    for (int x = 27; x < 44; ++x)
        EXPECT_FALSE(dark(none, x, 7)) << x;
    EXPECT_EQ(LinePreview::key(1, 3, 7), u"1,3,7"_s);
    // 0.5 goes up to 1 while 2.5 goes down to 2, so neither plain truncation nor rounding up gives
    // these results.
    EXPECT_EQ(LinePreview::titleTagForWidth(0.5), 1);
    EXPECT_EQ(LinePreview::titleTagForWidth(2.5), 2);
    EXPECT_EQ(LinePreview::titleTagForWidth(0), 0);
}
