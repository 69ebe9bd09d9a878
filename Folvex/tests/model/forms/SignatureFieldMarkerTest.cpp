/*
 * Checks the geometry and the choice of stamp for signature fields, on plain rectangles and flags
 * without a document. The field's size decides between a full rectangle and corner brackets, how
 * long the arms are and how far the stamp shrinks. Whether the field is signed, and the outcome of
 * the validity check, decide the stamp, and the stamp decides whether the marker shows.
 * Coordinates are page points with y growing upwards.
 */
#include "model/forms/SignatureFieldMarker.h"

#include <gtest/gtest.h>

TEST(SignatureFieldMarker, SmallFieldsGetTheRectangleOthersBracketsByWidth)
{
    // A side under 20 points, either one, gives the rectangle. Above that both arms follow the
    // width alone: 32 by 200 gets 8 and 8 despite its height, while 50 by 20 gets 16 and 12. The
    // two arms do not grow at the same width, as 40 and 48 already have the long horizontal arm
    // but still the short vertical one.
    const struct
    {
        QSizeF size;
        bool rectangle;
        double horizontal;
        double vertical;
    } cases[] = {
        {{19, 40}, true, 0, 0},   {{40, 19}, true, 0, 0},    {{20, 20}, false, 8, 8},
        {{40, 20}, false, 16, 8}, {{50, 20}, false, 16, 12}, {{56, 50}, false, 16, 12},
        {{32, 200}, false, 8, 8}, {{48, 30}, false, 16, 8},
    };
    for (const auto &c : cases) {
        // An empty result stands for the full rectangle, so there are no arm lengths to compare in
        // that case.
        const auto arms = SignatureFieldMarker::arms(c.size);
        EXPECT_EQ(!arms, c.rectangle) << c.size.width() << "x" << c.size.height();
        if (!arms)
            continue;
        EXPECT_EQ(arms->horizontal, c.horizontal) << c.size.width();
        EXPECT_EQ(arms->vertical, c.vertical) << c.size.width();
    }
}

TEST(SignatureFieldMarker, BracketsSitInTheCornersAndTheStrokeStaysInside)
{
    // At 56 wide the arms are 16 and 12 long.
    const QRectF field(100, 200, 56, 50);
    const QPainterPath marker = SignatureFieldMarker::path(field);
    // Four open sub-paths of three points each.
    ASSERT_EQ(marker.elementCount(), 12);
    // A bracket runs from the end of its vertical arm through the corner to the end of its
    // horizontal one: 200 + 12 = 212, then the corner, then 100 + 16 = 116. The last bracket ends
    // at 156 - 16 = 140.
    EXPECT_EQ(QPointF(marker.elementAt(0)), QPointF(100, 212));
    EXPECT_EQ(QPointF(marker.elementAt(1)), QPointF(100, 200));
    EXPECT_EQ(QPointF(marker.elementAt(2)), QPointF(116, 200));
    EXPECT_EQ(QPointF(marker.elementAt(10)), QPointF(156, 250));
    EXPECT_EQ(QPointF(marker.elementAt(11)), QPointF(140, 250));
    // The path lies right on the field's edge, so the painted area is checked separately from it.
    // The margin of 0.01 allows for rounding.
    const QRectF stroked = SignatureFieldMarker::strokeArea(field).boundingRect();
    EXPECT_TRUE(field.adjusted(-0.01, -0.01, 0.01, 0.01).contains(stroked));
    // The middle of each side stays clear.
    EXPECT_FALSE(SignatureFieldMarker::strokeArea(field).contains(QPointF(128, 200.5)));
}

TEST(SignatureFieldMarker, StampScalesDownForNarrowAndLowFields)
{
    // The scale is the least of 1, width/112 and height/22. For 56 by 5.5 the width allows 0.5 but
    // the height only 0.25, and larger fields never enlarge the stamp.
    const struct
    {
        QSizeF size;
        double scale;
    } cases[] = {{{56, 50}, 0.5}, {{200, 11}, 0.5}, {{112, 50}, 1}, {{300, 100}, 1}, {{56, 5.5}, 0.25}};
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(SignatureFieldMarker::stampScale(c.size), c.scale) << c.size.width() << "x" << c.size.height();
    // At 0.5 the stamp's top right corner lands 2 pt inside the field's.
    const QTransform placement = SignatureFieldMarker::stampPlacement(QRectF(0, 0, 56, 50), 110);
    // The stamp's right edge at 110 scales to 55 and lands on 54, its top at 20 scales to 10 and
    // lands on 48. The placement is thus tied to the top right corner, not to the left edge.
    EXPECT_EQ(placement.map(QPointF(110, 20)), QPointF(54, 48));
}

TEST(SignatureFieldMarker, InkIsFittedAndCentred)
{
    // One factor serves both directions, so the drawing keeps its shape. A drawing of 200 by 50 is
    // halved to 100 by 25 and has 12.5 left above and below. One of 50 by 100 becomes 25 by 50 and
    // starts at 10 + 37.5 = 47.5. A width of 0 has no such factor and gives an empty rectangle.
    const struct
    {
        QRectF field;
        QSizeF drawing;
        QRectF fitted;
    } cases[] = {
        {{0, 0, 100, 50}, {200, 50}, {0, 12.5, 100, 25}},  // wide: fills the width
        {{10, 20, 100, 50}, {50, 100}, {47.5, 20, 25, 50}}, // tall: fills the height
        {{0, 0, 100, 50}, {10, 5}, {0, 0, 100, 50}},        // small ink grows
        {{0, 0, 100, 50}, {0, 5}, {}},                      // nothing to draw
    };
    for (const auto &c : cases)
        EXPECT_EQ(SignatureFieldMarker::fittedRect(c.field, c.drawing), c.fitted) << c.drawing.width();
}

// Unsigned fields ask to be signed; signed ones show the checked validity, nothing before.
TEST(SignatureFieldMarker, TheStampFollowsTheSignatureAndItsValidity)
{
    using SignatureFieldMarker::Stamp;
    struct Case
    {
        bool signedDigitally;
        // No value means that the validity has not been checked yet, which is not the same as
        // false.
        std::optional<bool> valid;
        Stamp stamp;
        int type;
        const char *name;
        bool marker;
    };
    // Being signed is asked first: an unsigned field wants a signature even where validity is
    // given as false. The marker goes with the sign-here stamp alone, so a signed field that is
    // still unchecked shows neither.
    for (const Case &c : {Case{false, std::nullopt, Stamp::signHere, 11, "sign-here", true},
                          Case{false, false, Stamp::signHere, 11, "sign-here", true},
                          Case{true, std::nullopt, Stamp::none, 0, "none", false},
                          Case{true, true, Stamp::accepted, 8, "accepted", false},
                          Case{true, false, Stamp::rejected, 10, "rejected", false}}) {
        SCOPED_TRACE(c.name);
        const Stamp stamp = SignatureFieldMarker::stamp(c.signedDigitally, c.valid);
        EXPECT_EQ(stamp, c.stamp);
        EXPECT_EQ(SignatureFieldMarker::stampType(stamp), c.type);
        EXPECT_EQ(SignatureFieldMarker::stampName(stamp), QString::fromLatin1(c.name));
        EXPECT_EQ(SignatureFieldMarker::showsMarker(stamp), c.marker);
    }
}
