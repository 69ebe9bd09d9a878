/*
 * Checks the list of highlight colours, in which four built-in ones take indices 0 to 3 and three
 * custom ones 4 to 6. The tests go from a stored preference to an index and its colour, and from a
 * colour back to its index.
 */
#include "model/controls/HighlightColors.h"
#include "platform/UserDefaults.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const HighlightColors::CustomColors equalCustom{QColor(255, 255, 0), QColor(255, 255, 0), QColor(255, 255, 0)};
// All three differ, so an index that is off by one gives a visibly wrong colour.
const HighlightColors::CustomColors distinctCustom{QColor(255, 255, 0), QColor(0, 0, 255), QColor(0, 128, 0)};

TEST(HighlightColorsTest, StoredIndexIsReadUnsignedAndLimited)
{
    QTemporaryDir folder;
    UserDefaults defaults{folder.filePath(u"prefs.conf"_s)};
    // The rows share one store, so the invalid value has to come first, while the key is still
    // unset. A stored -1 ends at 6, not 0, because read as unsigned it is a huge number that gets
    // cut.
    const std::pair<QVariant, int> cases[] = {
        {QVariant(), 0}, {2, 2}, {6, 6}, {12, 6}, {-1, 6}, {u"abc"_s, 0}, {u"5"_s, 5},
    };
    for (const auto &[stored, index] : cases) {
        if (stored.isValid())
            defaults.setObject(HighlightColors::defaultHighlightColorKey, stored);
        EXPECT_EQ(HighlightColors::defaultHighlightColorIndex(defaults), index) << qPrintable(stored.toString());
    }
    defaults.setObject(HighlightColors::defaultHighlightColorKey, 12);
    // The stored 12 is cut to 6, and taking off the four built-in colours leaves custom colour 2.
    EXPECT_EQ(HighlightColors::defaultHighlightColor(defaults, distinctCustom), distinctCustom[2]);
}

TEST(HighlightColorsTest, IndexIsTheFirstEqualColour)
{
    // Equal custom colours (the defaults are) all answer the first custom index.
    EXPECT_EQ(HighlightColors::indexOfHighlightColor(equalCustom[1], equalCustom), 4);
    // Custom colour 1 comes after the four built-in ones, hence 5.
    EXPECT_EQ(HighlightColors::indexOfHighlightColor(distinctCustom[1], distinctCustom), 5);
    EXPECT_EQ(HighlightColors::indexOfHighlightColor(HighlightColors::highlightColors()[3], equalCustom), 3);
    // An unknown colour gives no index, since 0 would name a real one.
    EXPECT_EQ(HighlightColors::indexOfHighlightColor(QColor(1, 2, 3), equalCustom), std::nullopt);
}

TEST(HighlightColorsTest, BuiltInColoursAreHalfTransparent)
{
    const QList<QColor> colors = HighlightColors::highlightColors();
    ASSERT_EQ(colors.size(), 4);
    EXPECT_EQ(colors[0].name(), u"#cfff00"_s);
    EXPECT_EQ(colors[3].name(), u"#a8edff"_s);
    for (const QColor &color : colors)
        EXPECT_NEAR(color.alphaF(), 0.5, 1e-4);
    const auto items = HighlightColors::colorItems(distinctCustom);
    ASSERT_EQ(items.size(), 7);
    EXPECT_STREQ(items[0].titleKey, "HighlightColor1");
    EXPECT_STREQ(items[6].titleKey, "HighlightCustom");
    EXPECT_EQ(items[6].color, distinctCustom[2]);
}

} // namespace
