#include "model/imprints/SimpleAppearance.h"

#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectReal.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QRectF kBox(0, 0, 100, 50);

std::shared_ptr<QBPDFObjectDictionary> resourcesWithState(const QBPDFDictionaryMap &state)
{
    return QBPDFMakeDictionary({{u"ExtGState"_s, QBPDFMakeDictionary({{u"G0"_s, QBPDFMakeDictionary(state)}})}});
}

} // namespace

// Forms that only paint paths in device colours become steps; anything more goes to the renderer.
TEST(SimpleAppearance, OnlyFormsThatPaintPathsAreSimple)
{
    const struct
    {
        const char *content;
        bool simple;
    } cases[] = {
        {"1 1 0 rg 0 0 100 50 re f", true},
        {"q 0 0 100 50 re W n 0 0 1 RG 2 w [3 1] 0 d 10 10 m 90 10 l S Q % a comment", true},
        {"/G0 gs 0.5 g 10 10 m 20 40 30 10 50 40 c h B*", true},
        {"/Tx BMC q 1 0 0 1 10 10 cm 0 0 0 1 k 0 0 5 5 re f Q EMC", true},
        {"", true},
        {"BT /F1 12 Tf (Hi) Tj ET", false},
        {"/Im0 Do", false},
        {"/CS0 cs 1 sc 0 0 10 10 re f", false},
        {"10 10 20 20 re W n 0 0 100 50 re f", false},   // a clip narrower than the box
        {"0 0 200 50 re f", true},                       // cut off at the box
        {"0 0 1 RG 10 w 0 25 m 100 25 l S", true},       // its pen too
        {"0 w 0 25 m 200 25 l S", false},                // a hairline has no outline to cut
        {"2 0 0 1 0 0 cm 1 w 0 0 m 10 10 l S", false},   // a stretched pen
        {"q 0 0 10 10 re f", false},                     // a state left saved
        {"Q", false},
        {"0 0 10 10 re (x) f", false},
        {"/Other gs 0 0 10 10 re f", false},
    };
    for (const auto &[content, simple] : cases)
        EXPECT_EQ(SimpleAppearance::stepsOf(QByteArrayView(content), resourcesWithState({}), kBox).has_value(), simple)
            << content;
    EXPECT_FALSE(SimpleAppearance::stepsOf("0 0 1 1 re f", nullptr, QRectF(0, 0, 0, 5)));
}

// Each painted path is one step in the form's space, with the colours, pen and blend of its state.
TEST(SimpleAppearance, StepsCarryTheirColoursPenAndBlend)
{
    const auto resources = resourcesWithState({{u"ca"_s, QBPDFMakeReal(0.5)},
                                               {u"CA"_s, QBPDFMakeReal(0.25)},
                                               {u"BM"_s, QBPDFMakeName(u"Multiply"_s)}});
    const auto steps = SimpleAppearance::stepsOf("1 1 0 rg 0 0 25 6 re f q /G0 gs 1 0 0 1 10 5 cm 0 0 1 RG 2 w "
                                                 "1 J 0 0 m 20 0 l B Q 0 g 0 0 1 1 re n",
                                                 resources, kBox);
    ASSERT_TRUE(steps);
    ASSERT_EQ(steps->size(), 2);
    const auto &fill = steps->at(0);
    EXPECT_EQ(fill.path.boundingRect(), QRectF(0, 0, 25, 6));
    EXPECT_EQ(fill.brush.color(), QColor(255, 255, 0));
    EXPECT_EQ(fill.pen.style(), Qt::NoPen);
    EXPECT_EQ(fill.composition, QPainter::CompositionMode_SourceOver);
    const auto &both = steps->at(1);
    EXPECT_EQ(both.path.boundingRect(), QRectF(10, 5, 20, 0));
    EXPECT_NEAR(both.brush.color().alphaF(), 0.5, 0.01);
    EXPECT_EQ(both.pen.color().rgb(), QColor(0, 0, 255).rgb());
    EXPECT_NEAR(both.pen.color().alphaF(), 0.25, 0.01);
    EXPECT_EQ(both.pen.widthF(), 2);
    EXPECT_EQ(both.pen.capStyle(), Qt::RoundCap);
    EXPECT_EQ(both.composition, QPainter::CompositionMode_Multiply);
}

// What reaches past the form's box is cut off there: a fill to its edge, a stroke as its
// outline filled in the stroke's colour.
TEST(SimpleAppearance, PaintPastTheBoxIsCutOffAtIt)
{
    const auto steps = SimpleAppearance::stepsOf("1 0 0 rg -10 -10 200 30 re f 0 0 1 RG 4 w 50 40 m 150 40 l S", nullptr, kBox);
    ASSERT_TRUE(steps);
    ASSERT_EQ(steps->size(), 2);
    EXPECT_EQ(steps->at(0).path.boundingRect(), QRectF(0, 0, 100, 20));
    EXPECT_EQ(steps->at(1).pen.style(), Qt::NoPen);
    EXPECT_EQ(steps->at(1).brush.color(), QColor(Qt::blue));
    EXPECT_EQ(steps->at(1).path.boundingRect(), QRectF(50, 38, 50, 4));
}
