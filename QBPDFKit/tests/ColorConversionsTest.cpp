/*
 * Checks the conversions between colours and their PDF forms: object arrays, content stream
 * operators, colour space names and the application's tagged lists. The number of components
 * decides the colour model on the way in, and the model decides the operator on the way out. Input
 * that fits no model gives an empty optional, not a default colour. PDF arrays and operators carry
 * no alpha, whereas tagged lists do.
 */
#include <QBPDFKit/graphics/ColorConversions.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include "support/ParseSupport.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(ColorConversions, ArraysReadByTheirLength)
{
    struct Case
    {
        const char *array;
        std::optional<QBPDFColor> expected;
    };
    // One component is grey, three are RGB and four are CMYK. A fifth is ignored, so [0 1 0 0 7]
    // reads as 0 1 0 0; two, none or an object that is no array give no colour.
    const Case cases[] = {
        {"[0.5]", QBPDFColor::colorWithWhite(0.5)},
        {"[1 0 0]", QBPDFColor::redColor()},
        {"[0 0 0 1]", QBPDFColor::colorWithCyan(0, 0, 0, 1)},
        {"[0 1 0 0 7]", QBPDFColor::colorWithCyan(0, 1, 0, 0)},
        {"[1 0]", std::nullopt},
        {"[]", std::nullopt},
        {"/DeviceRGB", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.array);
        const auto color = qbpdf::colorFromObjectArray(parseText(sharedBytes(c.array), QBPDFParseOptionInline));
        // Asserted, not expected, because the lines below dereference both optionals.
        ASSERT_EQ(color.has_value(), c.expected.has_value());
        if (!color)
            continue;
        EXPECT_EQ(color->model(), c.expected->model());
        ASSERT_EQ(color->components().size(), c.expected->components().size());
        for (qsizetype i = 0; i < color->components().size(); ++i)
            EXPECT_NEAR(color->components()[i], c.expected->components()[i], 1e-6);
        EXPECT_EQ(color->alpha(), 1.0);
    }
}

TEST(ColorConversions, ArraysAndOperatorsLeaveAlphaOut)
{
    EXPECT_EQ(qbpdf::objectArrayFromColor(QBPDFColor::colorWithRed(1, 0, 0, 0.5))->directObject(), "[ 1 0 0 ]");
    EXPECT_EQ(qbpdf::objectArrayFromColor(QBPDFColor::colorWithWhite(0.25))->directObject(), "[ 0.25 ]");
    // The flag selects stroking, which PDF writes with upper-case operators: RG against rg, G
    // against g.
    EXPECT_EQ(qbpdf::colorOperatorString(QBPDFColor::redColor(), true), u"1.000000 0.000000 0.000000 RG"_s);
    EXPECT_EQ(qbpdf::colorOperatorString(QBPDFColor::colorWithCyan(0, 0, 0, 1), false),
              u"0.000000 0.000000 0.000000 1.000000 k"_s);
    EXPECT_EQ(qbpdf::colorOperatorString(QBPDFColor::colorWithWhite(0.5), true), u"0.500000 G"_s);
    // The separating space is written even without a stroke colour, but nothing trails when the
    // fill colour is the missing one.
    EXPECT_EQ(qbpdf::strokeAndNonStrokeColorOperators(std::nullopt, QBPDFColor::blueColor()),
              u" 0.000000 0.000000 1.000000 rg"_s);
    EXPECT_EQ(qbpdf::strokeAndNonStrokeColorOperators(QBPDFColor::redColor(), std::nullopt),
              u"1.000000 0.000000 0.000000 RG"_s);
}

TEST(ColorConversions, ColourSpacesAndParserColours)
{
    EXPECT_EQ(QBPDFColorSpaceFromString(u"DeviceCMYK"_s), QBPDFColorSpaces::DeviceCMYK);
    EXPECT_EQ(QBPDFColorSpaceFromString(u"DeviceN"_s), QBPDFColorSpaces::DeviceN);
    // Names are matched with their case, so a lower-case spelling falls to Other.
    EXPECT_EQ(QBPDFColorSpaceFromString(u"devicergb"_s), QBPDFColorSpaces::Other);
    // A Separation tint is not converted: 0.7 comes back as black, while the same value in
    // DeviceGray is kept.
    EXPECT_EQ(qbpdf::colorWithComponents({0.7}, QBPDFColorSpaces::Separation), QBPDFColor::blackColor());
    EXPECT_EQ(qbpdf::colorWithComponents({0.7}, QBPDFColorSpaces::DeviceGray), QBPDFColor::colorWithWhite(0.7));
    // Two components do not fill an RGB colour, so there is none.
    EXPECT_EQ(qbpdf::colorWithComponents({0.1, 0.2}, QBPDFColorSpaces::DeviceRGB), std::nullopt);
}

TEST(ColorConversions, TaggedArraysOfTheApplication)
{
    // WA holds white and alpha; the white value goes to red, green and blue alike.
    const QColor grey = QColorFromTaggedArray({u"WA"_s, 0.5, 1}).value();
    // QColor stores its channels as 16-bit integers, so values come back only approximately.
    EXPECT_NEAR(grey.redF(), 0.5, 1e-4);
    EXPECT_NEAR(grey.blueF(), 0.5, 1e-4);
    EXPECT_EQ(QColorFromTaggedArray({u"XYZ"_s, 1, 2, 3}), std::nullopt);
    EXPECT_EQ(QColorFromTaggedArray({u"RGBA"_s, 1}), std::nullopt);
    const QVariantList tagged = qbpdf::taggedArrayFromQColor(QColor::fromRgbF(1, 0, 0, 0.5f));
    EXPECT_EQ(tagged.first().toString(), u"RGBA"_s);
    EXPECT_NEAR(QColorFromTaggedArray(tagged)->alphaF(), 0.5f, 1e-4);
}

TEST(QBPDFColor, ModelsKeepTheirComponents)
{
    EXPECT_EQ(QBPDFColor::colorWithWhite(0.3).components(), QList<double>({0.3}));
    EXPECT_EQ(QBPDFColor::colorWithCyan(0, 1, 0, 0).red(), 1.0);
    EXPECT_EQ(QBPDFColor::colorWithCyan(0, 1, 0, 0).green(), 0.0);
    // The component is a float widened to double; comparing with the double 0.667 would fail.
    EXPECT_EQ(QBPDFColor::lightGrayColor().red(), double(0.667f));
    EXPECT_EQ(QBPDFColor::clearColor().alpha(), 0.0);
    EXPECT_EQ(QBPDFColor::fromQColor(QColor::fromCmykF(0, 0, 0, 1)).model(), QBPDFColor::Model::CMYK);
}
