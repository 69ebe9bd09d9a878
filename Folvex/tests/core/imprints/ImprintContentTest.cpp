#include "ImprintTestSupport.h"

#include "model/imprints/RZImprintDrawing.h"

#include <gtest/gtest.h>

namespace {

bool near(const QRectF &a, const QRectF &b)
{
    return std::abs(a.left() - b.left()) < 1e-3 && std::abs(a.top() - b.top()) < 1e-3
        && std::abs(a.right() - b.right()) < 1e-3 && std::abs(a.bottom() - b.bottom()) < 1e-3;
}

// An annotation's appearance, a one-page PDF, is fitted into the object's box whatever its own
// size; data that is no PDF draws nothing rather than a broken step.
TEST(ImprintContentTest, AnAppearanceIsFittedIntoTheBoxOrNotDrawnAtAll)
{
    const QByteArray appearance = pictureImprint(300, 150)->content().imageData();
    ASSERT_FALSE(appearance.isEmpty());
    const auto box = imprintWithDictionary({}, {10, 20, 30, 60});

    RZImprintDrawing drawing;
    box->content().drawWithAppearanceData(drawing, appearance);
    ASSERT_EQ(drawing.steps.size(), 1);
    EXPECT_TRUE(near(drawing.steps[0].placement.mapRect(QRectF(0, 0, 300, 150)), QRectF(10, 20, 30, 60)))
        << "the appearance's page fills the box";

    for (const QByteArray &broken : {QByteArray(), QByteArray("%PDF-1.4 not really")}) {
        RZImprintDrawing none;
        box->content().drawWithAppearanceData(none, broken);
        EXPECT_TRUE(none.isEmpty());
    }
}

} // namespace
