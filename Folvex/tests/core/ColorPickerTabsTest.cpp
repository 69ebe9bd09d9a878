/*
 * Checks which colour tabs remain for a control, which tab a stored index opens and how the
 * window's height follows the tab. Tests that need a laid-out set take a fresh one from laidOut,
 * because arrangeFor removes tabs from the object it is called on.
 */
#include "model/controls/ColorPickerTabs.h"

#include <gtest/gtest.h>

namespace {

// The four sizes all differ, so a size that ended up with the wrong tab would show.
ColorPickerTabs laidOut()
{
    return ColorPickerTabs({{ColorPickerTabs::textColorIdentifier, QSize(200, 150)},
                            {ColorPickerTabs::strokeColorIdentifier, QSize(210, 160)},
                            {ColorPickerTabs::fillColorIdentifier, QSize(220, 170)},
                            {ColorPickerTabs::opacityIdentifier, QSize(230, 60)}});
}

QStringList identifiers(const ColorPickerTabs &tabs)
{
    QStringList names;
    for (const ColorPickerTabs::Tab &tab : tabs.tabs())
        names.append(tab.identifier);
    return names;
}

TEST(ColorPickerTabsTest, AControlKeepsTheTabsItsColoursNeedWithTheirSizes)
{
    // removedIndex is the place in the full row of four, or -1 when nothing goes. A border matters
    // only while text is shown: the first two rows agree.
    struct Case { bool textHidden; bool textBordered; int removedIndex; QStringList kept; };
    const Case cases[] = {
        {true, false, 0, {u"strokeColor"_s, u"fillColor"_s, u"opacity"_s}},
        {true, true, 0, {u"strokeColor"_s, u"fillColor"_s, u"opacity"_s}},
        {false, true, -1, {u"textColor"_s, u"strokeColor"_s, u"fillColor"_s, u"opacity"_s}},
        {false, false, 1, {u"textColor"_s, u"fillColor"_s, u"opacity"_s}},
    };
    for (const Case &c : cases) {
        ColorPickerTabs tabs = laidOut();
        EXPECT_EQ(tabs.arrangeFor(c.textHidden, c.textBordered), c.removedIndex);
        EXPECT_EQ(identifiers(tabs), c.kept);
        EXPECT_EQ(tabs.tabs().last().frameSize, QSize(230, 60)) << "sizes stay with their tabs";
        EXPECT_EQ(tabs.viewWidth(), 230);
    }
}

TEST(ColorPickerTabsTest, AStoredIndexOpensItsTabOnlyWhenOneCarriesIt)
{
    struct Case { qint64 stored; int tabCount; int opened; };
    // An index equal to the count is already outside: 3 of 3 opens tab 0.
    const Case cases[] = {{0, 3, 0}, {2, 3, 2}, {3, 3, 0}, {99, 4, 0}, {-1, 3, 0}, {1, 0, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(ColorPickerTabs::restoredIndex(c.stored, c.tabCount), c.opened) << c.stored << " of " << c.tabCount;
}

TEST(ColorPickerTabsTest, TheWindowFollowsTheTabsHeightWithItsTopEdgeInPlace)
{
    const ColorPickerTabs tabs = laidOut();
    const QRect window(100, 50, 230, 120);
    // The last argument is the height of the tab being left: 120 + (150 - 60) = 210, and below 120
    // + (60 - 170) = 10.
    EXPECT_EQ(tabs.windowFrameForTab(0, window, 60), QRect(100, 50, 230, 210)) << "taller by 90";
    EXPECT_EQ(tabs.windowFrameForTab(3, window, 170), QRect(100, 50, 230, 10)) << "shorter by 110";
    EXPECT_EQ(tabs.windowFrameForTab(3, window, 60), window);
    EXPECT_EQ(tabs.windowFrameForTab(4, window, 60), window) << "no such tab";
}

} // namespace
