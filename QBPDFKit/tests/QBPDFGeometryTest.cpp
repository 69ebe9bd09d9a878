/*
 * Checks geometry helpers that work on plain Qt values: validity, edges and contact of rectangles,
 * rounding, bounding boxes of quadrilaterals, size orientation, insets, text forms and typed
 * reading from a QVariant. Rectangles with negative sizes are judged by their normalised edges.
 * Input that cannot be used gives a default value instead of an error. The transform test also
 * reads back the text it has written, which shows what six decimals preserve.
 */
#include <QBPDFKit/geometry/QBPDFGeometry.h>
#include "geometry/VariantOperations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// NaN compares unequal even to itself, so a result that holds it is checked with std::isnan and
// not with EXPECT_EQ.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

QTransform affine(double a, double b, double c, double d, double tx, double ty)
{
    return QTransform(a, b, c, d, tx, ty);
}

} // namespace

TEST(QBPDFGeometry, Validity)
{
    // Magnitude alone does not make a number invalid; it only has to be finite.
    EXPECT_TRUE(QBPDFCGFloatIsValid(-1e300));
    EXPECT_FALSE(QBPDFCGFloatIsValid(notANumber));
    EXPECT_FALSE(QBPDFCGFloatIsValid(-infinity));
    EXPECT_TRUE(QBPDFCGPointIsValid(QPointF(1, 2)));
    EXPECT_FALSE(QBPDFCGPointIsValid(QPointF(1, notANumber)));
    EXPECT_FALSE(QBPDFCGPointIsValid(infinity, 0));
}

TEST(QBPDFGeometry, EdgesAreThoseOfTheNormalisedRect)
{
    const QRectF flipped(5, 8, -5, 12); // x runs from 5 back to 0
    // QRectF::left() would return 5 here, because Qt reports the stored origin whatever the sign
    // of the width.
    EXPECT_EQ(qbpdf::minX(flipped), 0);
    EXPECT_EQ(qbpdf::maxX(flipped), 5);
    EXPECT_EQ(qbpdf::midX(flipped), 2.5);
    EXPECT_EQ(qbpdf::minY(flipped), 8);
    EXPECT_EQ(qbpdf::maxY(flipped), 20);
    EXPECT_EQ(qbpdf::midY(flipped), 14);
    EXPECT_EQ(QBPDFNormalizeRect(flipped), QRectF(0, 8, 5, 12));
    // Both sides are negative, so the origin moves to 10 - 4 = 6 and 10 - 6 = 4.
    EXPECT_EQ(QBPDFNormalizeRect(QRectF(10, 10, -4, -6)), QRectF(6, 4, 4, 6));
}

TEST(QBPDFGeometry, RectsMeetWhenTheyOverlapOrTouch)
{
    const QRectF unit(0, 0, 10, 10);
    // The touching and zero-size cases are what separate this from QRectF::intersects(), which
    // needs an overlap with some area. In the last case the other rectangle ends at y = -1, one
    // short of the edge at 0.
    const struct
    {
        QRectF other;
        bool meets;
    } cases[] = {
        {QRectF(5, 5, 10, 10), true},
        {QRectF(10, 0, 5, 5), true},   // a shared edge
        {QRectF(10, 10, 5, 5), true},  // a shared corner
        {QRectF(10.01, 0, 5, 5), false},
        {QRectF(3, 3, 0, 0), true},    // a point inside
        {QRectF(20, 20, -15, -15), true}, // negative sizes count as normalised
        {QRectF(0, -6, 10, 5), false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(qbpdf::rectsMeet(unit, c.other), c.meets) << c.other.x() << "," << c.other.y();
        // Contact must not depend on the argument order, so each pair is also tried the other way
        // round.
        EXPECT_EQ(qbpdf::rectsMeet(c.other, unit), c.meets);
    }
}

TEST(QBPDFGeometry, RoundingAsWritten)
{
    // Rounding is to six decimals: -7.0000006 scaled by a million is -7000000.6, which becomes
    // -7000001 and so -7.000001. Values as large as 1e20 come back unchanged.
    const struct
    {
        double value, rounded;
    } cases[] = {
        {0.0000004, 0}, {-0.0000004, 0}, {1.23456789, 1.234568}, {0.000001, 0.000001},
        {-0.000001, -0.000001}, {2.5, 2.5}, {-7.0000006, -7.000001}, {1e20, 1e20},
    };
    for (const auto &c : cases)
        EXPECT_EQ(qbpdf::CGRoundedPoint(QPointF(c.value, c.value)), QPointF(c.rounded, c.rounded)) << c.value;
    // Origin and size are both rounded, and a negative height stays negative.
    EXPECT_EQ(qbpdf::CGRoundedRect(QRectF(0.0000004, 1.23456789, 10.1234564, -3)), QRectF(0, 1.234568, 10.123456, -3));
    EXPECT_TRUE(std::isnan(qbpdf::CGRoundedPoint(QPointF(notANumber, 0)).x()));
    EXPECT_EQ(qbpdf::CGPointTranslatedBy(QPointF(1, 2), 3, -4), QPointF(4, -2));
}

TEST(QBPDFGeometry, QuadrilateralsToBoundingRects)
{
    const QList<QPointF> quad{{10, 20}, {30, 22}, {9, 5}, {31, 4}};
    // The x values span 9 to 31 and the y values 4 to 22, whatever the order of the corners, which
    // gives a size of 22 by 18. Exactly four points are needed; three or eight give an empty
    // rectangle.
    EXPECT_EQ(qbpdf::CGRectFromNSPointArray(quad), QRectF(9, 4, 22, 18));
    EXPECT_EQ(qbpdf::CGRectFromNSPointArray(quad.first(3)), QRectF());
    EXPECT_EQ(qbpdf::CGRectFromNSPointArray(quad + quad), QRectF());

    EXPECT_EQ(qbpdf::CGRectArrayFromNSPointArray(quad + quad), (QList<QRectF>{QRectF(9, 4, 22, 18), QRectF(9, 4, 22, 18)}));
    // Six points are not a multiple of four, so the whole list is refused and not even the
    // complete first quadrilateral is kept.
    EXPECT_TRUE(qbpdf::CGRectArrayFromNSPointArray(quad + quad.first(2)).isEmpty());
    EXPECT_TRUE(qbpdf::CGRectArrayFromNSPointArray({}).isEmpty());
}

TEST(QBPDFGeometry, AdjustOrientationOfSize)
{
    // The two width-to-height ratios are compared as a whole percentage, and the sides are swapped
    // unless it is 100. For 600 by 800 against 612 by 792 this is 0.75 / 0.7727, about 97, so the
    // sides are swapped although both sizes are upright.
    const struct
    {
        QSizeF size, reference, adjusted;
    } cases[] = {
        {{612, 792}, {612, 792}, {612, 792}},
        {{612, 792}, {792, 612}, {792, 612}},
        {{600, 800}, {612, 792}, {800, 600}}, // 97.06 % rounds to 97
        {{612, 791}, {612, 792}, {612, 791}}, // 100.13 % rounds to 100
        {{100, 0}, {612, 792}, {0, 100}},     // degenerate sizes do not fail
    };
    for (const auto &c : cases)
        EXPECT_EQ(qbpdf::AdjustOrientationOfSizeBasedOnSize(c.size, c.reference), c.adjusted) << c.size.width() << "x" << c.size.height();
}

TEST(QBPDFGeometry, EdgeInsets)
{
    const QBPDFEdgeInsets insets = QBPDFMakeEdgeInsets(1, 2, 3, 4);
    EXPECT_EQ(insets, (QBPDFEdgeInsets{.left = 1, .right = 3, .top = 4, .bottom = 2}));
    const QRectF outer(0, 0, 100, 50);
    const QRectF inner = QBPDFRectFromRectAndEdgeInsets(outer, insets);
    // The bottom inset is added to y, as y grows upwards in PDF space. The size loses both
    // opposite insets: 100 - 1 - 3 = 96 and 50 - 2 - 4 = 44.
    EXPECT_EQ(inner, QRectF(1, 2, 96, 44));
    EXPECT_EQ(QBPDFEdgeInsetsFromOutAndInnerRect(outer, inner), insets);
    // Unnormalised rectangles give the same insets as their normalised forms.
    EXPECT_EQ(QBPDFEdgeInsetsFromOutAndInnerRect(QRectF(100, 50, -100, -50), QRectF(97, 46, -96, -44)), insets);
}

TEST(QBPDFGeometry, TransformText)
{
    const QTransform transform = affine(2, 0.5, -1, 1.25, 612, -0.0000001);
    // The tiny last value is written as zero but keeps its minus sign. Reading it back gives a
    // zero that compares equal to 0, so the original amount is lost.
    EXPECT_EQ(qbpdf::NSStringFromCGAffineTransform(transform), u"2.000000 0.500000 -1.000000 1.250000 612.000000 -0.000000"_s);
    EXPECT_EQ(qbpdf::CGAffineTransformFromNSString(qbpdf::NSStringFromCGAffineTransform(transform)), affine(2, 0.5, -1, 1.25, 612, 0));

    // Reading stops at the first thing that is not a number, and elements not reached keep their
    // identity values. "2 x 5" therefore sets just the first element, and the 5 is not used. A
    // comma does not separate numbers, and a seventh number is ignored.
    const struct
    {
        QString text;
        QTransform transform;
    } readings[] = {
        {u"2 0 0 2"_s, affine(2, 0, 0, 2, 0, 0)},
        {u"2 x 5"_s, affine(2, 0, 0, 1, 0, 0)},
        {u"\n 1e1\t+3 -.5 4 5 6 7"_s, affine(10, 3, -0.5, 4, 5, 6)},
        {u"3,4"_s, affine(3, 0, 0, 1, 0, 0)},
        {u"1 inf 2"_s, affine(1, 0, 0, 1, 0, 0)},
        {QString(), QTransform()},
    };
    for (const auto &r : readings)
        EXPECT_EQ(qbpdf::CGAffineTransformFromNSString(r.text), r.transform) << r.text.toStdString();
}

TEST(QBPDFGeometry, RectText)
{
    EXPECT_EQ(qbpdf::stringFromRect(QRectF(0, -12.5, 612, 792)), u"{{0, -12.5}, {612, 792}}"_s);
    // Unlike the transform reader, this one skips whatever is not a number and goes on. In the
    // fourth text it finds -5, .5, 6 and 7, which fill x, y, width and height in that order, and
    // the 8 is left over. Sides that are missing stay 0.
    const struct
    {
        QString text;
        QRectF rect;
    } readings[] = {
        {u"{{0, -12.5}, {612, 792}}"_s, QRectF(0, -12.5, 612, 792)},
        {u"{{1,2},{3,4}}"_s, QRectF(1, 2, 3, 4)},
        {u"{{1e2, +2}, {3"_s, QRectF(100, 2, 3, 0)},
        {u"{{x, --5}, {.5, 6}, {7, 8}}"_s, QRectF(-5, 0.5, 6, 7)},
        {u"no numbers"_s, QRectF()},
    };
    for (const auto &r : readings)
        EXPECT_EQ(qbpdf::NSRectFromString(r.text), r.rect) << r.text.toStdString();
}

TEST(VariantOperations, BoxesAnswerOnlyForTheirOwnKind)
{
    const QVariant point = QVariant::fromValue(QPointF(1, 2));
    const QVariant size = QVariant::fromValue(QSizeF(3, 4));
    const QVariant rect = QVariant::fromValue(QRectF(1, 2, 3, 4));
    const QVariant transform = QVariant::fromValue(affine(1, 2, 3, 4, 5, 6));

    EXPECT_EQ(qbpdf::CGPointValue(point), QPointF(1, 2));
    EXPECT_EQ(qbpdf::CGSizeValue(size), QSizeF(3, 4));
    EXPECT_EQ(qbpdf::CGRectValue(rect), QRectF(1, 2, 3, 4));
    EXPECT_EQ(qbpdf::CGAffineTransformValue(transform), affine(1, 2, 3, 4, 5, 6));

    EXPECT_EQ(qbpdf::CGPointValue(rect), QPointF(0, 0));
    EXPECT_EQ(qbpdf::CGSizeValue(point), QSizeF(0, 0));
    EXPECT_EQ(qbpdf::CGRectValue(size), QRectF(0, 0, 0, 0));
    // The fallback for a transform is the identity, not a matrix of zeros.
    EXPECT_EQ(qbpdf::CGAffineTransformValue(rect), QTransform());
    // QVariant itself would convert a QPoint to a QPointF, so the accessor has to compare the
    // stored type before it reads the value.
    EXPECT_EQ(qbpdf::CGPointValue(QVariant(QPoint(1, 2))), QPointF(0, 0)); // no conversion between kinds
    EXPECT_EQ(qbpdf::CGRectValue(QVariant()), QRectF());
}
