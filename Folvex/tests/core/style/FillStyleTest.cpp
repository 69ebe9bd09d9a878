/*
 * Checks colour ramps, fills and shadows in three ways: the values they compute, the text and
 * archive forms they write and read back, and the pixels they paint. Painting goes through one
 * helper that hands a painter, a path and its rectangle to a callback and returns the image. The
 * text checks write, read and write again, so a form that drifts on the second pass fails. Most
 * gradients start from the same red to blue ramp.
 */
#include "core/LogCapture.h"
#include "model/style/ColorRamp.h"
#include "model/style/FillStyle.h"
#include "model/style/ShadowStyle.h"

#include <QBuffer>
#include <QDataStream>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <functional>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// With pure red at 0 and pure blue at 1, the colour at t is red 1 - t and blue t, which makes
// expected values easy to work out.
ColorRamp redToBlue()
{
    ColorRamp ramp;
    ramp.addColor(QBPDFColor::redColor(), 0).addColor(QBPDFColor::blueColor(), 1);
    return ramp;
}

// An image of `size` with `paint` called on it for a rectangle at the origin.
QImage painted(QSize size, const std::function<void(QPainter &, const QPainterPath &, const QRectF &)> &paint)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // Starting from full transparency lets a pixel's alpha tell whether anything was painted
    // there.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const QRectF rect(QPointF(0, 0), QSizeF(size));
    QPainterPath path;
    path.addRect(rect);
    paint(painter, path, rect);
    return image;
}

} // namespace

TEST(ColorRamp, StopsKeepTheirOrderAndCapacity)
{
    ColorRamp ramp;
    // Stops are sorted by position as they are added: 0.5, 0, 1, 0.5 end up as 0, 0.5, 0.5, 1.
    ramp.addColor(QBPDFColor::colorWithWhite(0.5), 0.5f)
        .addColor(QBPDFColor::blackColor(), 0)
        .addColor(QBPDFColor::whiteColor(), 1)
        .addColor(QBPDFColor::redColor(), 0.5f);
    ASSERT_EQ(ramp.numberOfColors(), 4);
    EXPECT_EQ(ramp.stopAt(1).index, 0.5f);
    // The green component tells the two stops at 0.5 apart: 0.5 for the grey, 0 for the red.
    EXPECT_EQ(ramp.stopAt(1).rgba[1], 0.5f);
    EXPECT_EQ(ramp.stopAt(2).rgba[1], 0.0f); // the second 0.5 goes after the first
    EXPECT_EQ(ramp.stopAt(3).index, 1.0f);

    LogCapture log;
    // Four stops are already held, so twelve of these fill the ramp to 16 and the thirteenth is
    // dropped with a single message.
    for (int i = 0; i < 13; ++i)
        ramp.addColor(QBPDFColor::greenColor(), 0.1f);
    EXPECT_EQ(ramp.numberOfColors(), 16);
    EXPECT_EQ(log.lines(), QStringList{u"ignoring ramp color, as max ramp exceeded"_s});
}

TEST(ColorRamp, ColoursAlongTheRamp)
{
    const ColorRamp ramp = redToBlue();
    // Positions outside 0 to 1 take the nearest end: -1 gives the red stop and 2 the blue one.
    EXPECT_EQ(ramp.colorAtValue(-1)[0], 1.0);
    EXPECT_EQ(ramp.colorAtValue(2)[2], 1.0);
    EXPECT_DOUBLE_EQ(ramp.colorAtValue(0.25)[0], 0.75);
    // A ramp without stops answers with transparent black instead of reading a stop that is not
    // there.
    EXPECT_EQ(ColorRamp().colorAtValue(0.5), (std::array<double, 4>{0, 0, 0, 0}));
    EXPECT_FALSE(ramp.hasTransparency());
    EXPECT_TRUE(ColorRamp().addColor(QBPDFColor::redColor().rgbWithAlpha(0.5), 0).hasTransparency());
}

TEST(ColorRamp, TextAndArchivesRoundTrip)
{
    const ColorRamp ramp = redToBlue();
    // Each stop is written as five numbers, position then red, green, blue and alpha, with three
    // decimals. The round trip below is exact because 0 and 1 lose nothing to that rounding.
    EXPECT_EQ(ramp.asString(), u"0.000,1.000,0.000,0.000,1.000,1.000,0.000,0.000,1.000,1.000"_s);
    EXPECT_EQ(ColorRamp::fromString(ramp.asString()), ramp);
    EXPECT_EQ(ColorRamp::fromVariantMap(ramp.toVariantMap()), ramp);
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << ramp;
    }
    QDataStream in(bytes);
    ColorRamp read;
    in >> read;
    EXPECT_EQ(read, ramp);

    // Whole groups of five only, 16 at most; a negative archived count is none.
    EXPECT_EQ(ColorRamp::fromString(u"0,1,0,0,1,0.5,1"_s).numberOfColors(), 1);
    EXPECT_EQ(ColorRamp::fromString(QString()).numberOfColors(), 0);
    // 100 numbers make 20 groups, four more than a ramp holds.
    QStringList many;
    for (int i = 0; i < 20 * 5; ++i)
        many.append(u"0.5"_s);
    EXPECT_EQ(ColorRamp::fromString(many.join(u',')).numberOfColors(), 16);
    EXPECT_EQ(ColorRamp::fromVariantMap({{u"RZnColors"_s, -3}}).numberOfColors(), 0);
}

TEST(FillStyle, TextFormsReadAsThePartsSay)
{
    const struct
    {
        // The kind comes first, then parts split by colons. A known kind is kept when its parts
        // are unreadable or short: "solid:red" loses just its colour, and "radial:0.5" gets 0 for
        // the missing coordinates and an empty ramp.
        QString text;
        FillStyle::Type type;
        QString written;
    } cases[] = {
        {u"none"_s, FillStyle::Type::none, u"none"_s},
        {u"image"_s, FillStyle::Type::none, u"none"_s},
        {u"bogus:1"_s, FillStyle::Type::none, u"none"_s},
        {u"solid:1.00, 0.00, 0.00, 1.00"_s, FillStyle::Type::solid, u"solid:1.00, 0.00, 0.00, 1.00"_s},
        {u"solid"_s, FillStyle::Type::solid, u"solid"_s},
        {u"solid:red"_s, FillStyle::Type::solid, u"solid"_s},
        {u"axial:0,0.5,1,0.5:0,1,0,0,1,1,0,0,1,1"_s, FillStyle::Type::axial,
         u"axial:0.000,0.500,1.000,0.500:0.000,1.000,0.000,0.000,1.000,1.000,0.000,0.000,1.000,1.000"_s},
        {u"radial:0.5"_s, FillStyle::Type::radial, u"radial:0.500,0.000,0.000,0.000:"_s},
    };
    for (const auto &c : cases) {
        const FillStyle fill = FillStyle::fromString(c.text);
        EXPECT_EQ(fill.type(), c.type) << qPrintable(c.text);
        EXPECT_EQ(fill.asString(), c.written) << qPrintable(c.text);
        // The written form must be stable: reading it and writing it again changes nothing.
        EXPECT_EQ(FillStyle::fromString(fill.asString()).asString(), c.written);
    }
    EXPECT_FALSE(FillStyle().fills());
    EXPECT_EQ(FillStyle().asColor(), QColor::fromRgbF(1, 1, 1, 0));
    EXPECT_EQ(FillStyle::axial(redToBlue(), {0, 0.5}, {1, 0.5}).angle(), 0.0f);
    // Two equal points have no direction; the angle is then 180, not 0.
    EXPECT_EQ(FillStyle::axial(redToBlue(), {0.5, 0.5}, {0.5, 0.5}).angle(), 180.0f);
}

TEST(FillStyle, GradientsPaintTheirRamp)
{
    const QImage axial = painted({200, 100}, [](QPainter &painter, const QPainterPath &path, const QRectF &rect) {
        // The points are fractions of the rectangle: here the ramp runs from (0, 50) to (200, 50).
        FillStyle::axial(redToBlue(), {0, 0.5}, {1, 0.5}).fillPath(painter, path, rect, 0);
    });
    // Pixel 0 has its centre at 0.5 of 200, about 0.6 of 255 short of pure red, so 3 leaves room
    // for rounding.
    EXPECT_LE(std::abs(qRed(axial.pixel(0, 50)) - 255), 3);
    EXPECT_LE(qBlue(axial.pixel(0, 50)), 3);
    EXPECT_LE(std::abs(qBlue(axial.pixel(199, 50)) - 255), 3);
    EXPECT_LE(qRed(axial.pixel(199, 50)), 3);

    // A ramp of one stop paints one colour.
    ColorRamp one;
    one.addColor(QBPDFColor::greenColor(), 0.3f);
    const QImage radial = painted({200, 100}, [&](QPainter &painter, const QPainterPath &path, const QRectF &rect) {
        FillStyle::radial(one, {0.5, 0.5}, {1, 1}).fillPath(painter, path, rect, 0);
    });
    // The stop sits at 0.3, yet the centre and a pixel near the corner both get its colour, so it
    // extends in both directions.
    EXPECT_EQ(radial.pixel(5, 5), QColor(Qt::green).rgba());
    EXPECT_EQ(radial.pixel(100, 50), QColor(Qt::green).rgba());
}

TEST(ShadowStyle, TextFormsAndOffsets)
{
    // A disabled shadow and empty text stand for each other, in both directions.
    EXPECT_FALSE(ShadowStyle::fromString(QString()).isEnabled());
    EXPECT_EQ(ShadowStyle().asString(), QString());
    const ShadowStyle shadow(QBPDFColor::colorWithRed(0.2, 0.4, 0.6, 0.5), 45, 2.5f, 4);
    // The parts are colour, angle, blur and distance, with two decimals each.
    EXPECT_EQ(shadow.asString(), u"0.20, 0.40, 0.60, 0.50:45.00:2.50:4.00"_s);
    EXPECT_EQ(ShadowStyle::fromString(shadow.asString()).asString(), shadow.asString());
    // Without a colour the colour part is empty and reads back the same.
    const ShadowStyle colourless = ShadowStyle::fromString(u"red:90:3:3"_s);
    // An unreadable colour does not turn the shadow off; the three numbers after it are still
    // taken.
    EXPECT_TRUE(colourless.isEnabled());
    EXPECT_EQ(colourless.asString(), u":90.00:3.00:3.00"_s);
    EXPECT_EQ(ShadowStyle::fromString(colourless.asString()).asString(), colourless.asString());

    const struct
    {
        // The angle runs from the positive y axis towards positive x, so x is distance * sin and y
        // is distance * cos: (0, -3) gives 180 and (3, 0) gives 90.
        QPointF offset;
        float angle;
    } cases[] = {{{0, -3}, 180}, {{-3, 0}, 270}, {{3, 0}, 90}};
    for (const auto &c : cases) {
        const ShadowStyle from = ShadowStyle::fromOffset(c.offset, 3, std::nullopt);
        EXPECT_FLOAT_EQ(from.angle(), c.angle);
        EXPECT_FLOAT_EQ(from.distance(), 3);
    }
    const QPointF scaled = ShadowStyle(std::nullopt, 90, 3, 3).offset(2);
    EXPECT_FLOAT_EQ(float(scaled.x()), 6);
    // The cosine of 90° can come out as a tiny number instead of 0, so this needs a tolerance.
    EXPECT_NEAR(scaled.y(), 0, 1e-5);
    EXPECT_FLOAT_EQ(ShadowStyle(std::nullopt, 90, 3, 3).blur(2), 6);
    EXPECT_EQ(ShadowStyle().asColor(), QColor::fromRgbF(1, 1, 1, 0));
}

TEST(ShadowStyle, PaintsABlurredOffsetCopy)
{
    const QImage image = painted({60, 60}, [](QPainter &painter, const QPainterPath &, const QRectF &) {
        QPainterPath square;
        square.addRect(QRectF(10, 10, 20, 20));
        // Angle 90 and distance 10 move the square from x 10 to 30 over to x 20 to 40.
        ShadowStyle(QBPDFColor::blackColor(), 90, 2, 10).paint(painter, square, 1);
        // Off: nothing.
        ShadowStyle().paint(painter, square, 1);
    });
    // This pixel lies inside the original square, so it also shows that paint() draws the shadow
    // and not the shape itself.
    EXPECT_EQ(qAlpha(image.pixel(12, 20)), 0);     // left of the cast copy
    EXPECT_GT(qAlpha(image.pixel(30, 20)), 200);   // inside it, moved 10 along x
    // Without blur this pixel would be empty, as the copy ends at x = 40; the limits accept
    // partial cover and reject both none and full.
    const int edge = qAlpha(image.pixel(40, 20));  // its blurred edge
    EXPECT_GT(edge, 20);
    EXPECT_LT(edge, 235);
}
