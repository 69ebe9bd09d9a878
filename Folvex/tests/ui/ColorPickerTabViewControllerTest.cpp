/*
 * Runs the colour picker's tabs against a fake control and a preferences file in a temporary
 * folder. The tests check which tabs are offered, which one is reopened, how the window's height
 * follows the tab, and how choosing an opacity ends the picker. Each picker is given
 * fixedColorTab, so the colour tabs have known heights; the opacity tab is the real one, which
 * lets a test click its buttons.
 */
#include "FakeColorControl.h"
#include "model/controls/ColorPickerTabs.h"
#include "platform/UserDefaults.h"
#include "ui/controls/RZColorPickerTabViewController.h"
#include "ui/controls/RZOpacityPickerViewController.h"

#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Colour tabs of known heights: text 150, stroke 220, fill 90.
QWidget *fixedColorTab(const QString &identifier, RZColorInspector &)
{
    auto *view = new QWidget;
    const int height = identifier == ColorPickerTabs::textColorIdentifier ? 150
                     : identifier == ColorPickerTabs::strokeColorIdentifier ? 220 : 90;
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    // With no margins, a spacer of fixed size makes the view's size hint exactly 240 by the
    // height, so the stroke tab asks for 240 x 220.
    layout->addSpacerItem(new QSpacerItem(240, height, QSizePolicy::Fixed, QSizePolicy::Fixed));
    return view;
}

class ColorPickerTabViewControllerTest : public ::testing::Test
{
protected:
    // The order counts: defaults takes its path from config, and members are built in the order of
    // declaration and destroyed in reverse.
    QTemporaryDir config;
    UserDefaults defaults{config.filePath(u"prefs.conf"_s)};
    FakeColorControl control;

    QStringList tabIdentifiers(const RZColorPickerTabViewController &picker) const
    {
        QStringList names;
        for (int i = 0; i < picker.tabBar()->count(); ++i)
            names.append(picker.tabViewItemView(i)->objectName());
        return names;
    }
};

TEST_F(ColorPickerTabViewControllerTest, OffersTheTabsOfTheControlsColours)
{
    // The stroke tab is there when the text is hidden or bordered, the text tab only when it is
    // shown; fill and opacity are there in each case.
    struct Case { bool textHidden; bool textBordered; QStringList tabs; };
    const Case cases[] = {
        {true, false, {u"strokeColor"_s, u"fillColor"_s, u"opacity"_s}},
        {false, false, {u"textColor"_s, u"fillColor"_s, u"opacity"_s}},
        {false, true, {u"textColor"_s, u"strokeColor"_s, u"fillColor"_s, u"opacity"_s}},
    };
    for (const Case &c : cases) {
        control.textHidden = c.textHidden;
        control.textBordered = c.textBordered;
        // Built after the flags are set, one picker for each case, so no tabs are carried over
        // from the case before.
        RZColorPickerTabViewController picker(control, defaults, fixedColorTab);
        EXPECT_TRUE(picker.viewDidSetup());
        EXPECT_EQ(tabIdentifiers(picker), c.tabs);
        EXPECT_EQ(picker.tabViewItems().tabs().size(), c.tabs.size());
        EXPECT_EQ(picker.width(), picker.tabViewItems().viewWidth());
    }
}

TEST_F(ColorPickerTabViewControllerTest, ReopensTheStoredTabAndStoresEachSelection)
{
    // A key that was not stored reads as 0, which is the first tab.
    EXPECT_EQ(defaults.integerForKey(ColorPickerTabs::selectedTabViewItemIndexKey), 0);
    defaults.setObject(ColorPickerTabs::selectedTabViewItemIndexKey, 3);
    {
        // The inner scope destroys this picker before the next is built, so the 2 found later can
        // only have come through the preferences.
        RZColorPickerTabViewController threeTabs(control, defaults, fixedColorTab);
        QTest::qWait(20);
        EXPECT_EQ(threeTabs.selectedTabViewItemIndex(), 0) << "index 3 is past three tabs";
        threeTabs.setSelectedTabViewItemIndex(2);
        EXPECT_EQ(defaults.integerForKey(ColorPickerTabs::selectedTabViewItemIndexKey), 2);
    }
    RZColorPickerTabViewController reopened(control, defaults, fixedColorTab);
    QTest::qWait(20);
    EXPECT_EQ(reopened.selectedTabViewItemIndex(), 2);
    EXPECT_EQ(reopened.tabViewItemView(2)->objectName(), u"opacity"_s);
    EXPECT_TRUE(reopened.tabViewItemView(2)->isVisibleTo(&reopened));
}

TEST_F(ColorPickerTabViewControllerTest, TheWindowTakesEachTabsHeightKeepingItsTop)
{
    control.textBordered = true;
    RZColorPickerTabViewController picker(control, defaults, fixedColorTab);
    picker.move(100, 100);
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    const auto tabHeight = [&](int index) { return picker.tabViewItems().tabs()[index].frameSize.height(); };
    const auto shownHeight = [&](int index) { return picker.tabViewItemView(index)->height(); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownHeight(0) == tabHeight(0); }, 5000)) << "the first tab opens at its height";
    for (int index : {1, 2, 0}) {
        const QRect before = picker.geometry();
        // Taken before the click, while the old tab is still the selected one. Going from a frame
        // 150 high to one of 220, the window must grow by 70.
        const int change = tabHeight(index) - shownHeight(picker.selectedTabViewItemIndex());
        QTest::mouseClick(picker.tabBar(), Qt::LeftButton, {}, picker.tabBar()->tabRect(index).center());
        ASSERT_EQ(picker.selectedTabViewItemIndex(), index);
        // The new height need not be there when the click returns, so it is waited for.
        EXPECT_TRUE(QTest::qWaitFor([&] { return picker.geometry().height() == before.height() + change; }, 5000))
            << "tab " << index << " is " << picker.geometry().height() << " high";
        EXPECT_EQ(picker.geometry().top(), before.top());
        EXPECT_EQ(shownHeight(index), tabHeight(index));
    }
}

TEST_F(ColorPickerTabViewControllerTest, ChoosingAnOpacityCompletesOnceAndClosesThePicker)
{
    control.fill = QColor(Qt::red);
    RZColorPickerTabViewController picker(control, defaults, fixedColorTab);
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    // Opacity is the last tab however many colour tabs come before it.
    const int opacityTab = picker.tabBar()->count() - 1;
    picker.setSelectedTabViewItemIndex(opacityTab);
    auto *opacity = qobject_cast<RZOpacityPickerViewController *>(picker.tabViewItemView(opacityTab));
    ASSERT_NE(opacity, nullptr);
    QTest::mouseClick(opacity->opacityButtons().value(40), Qt::LeftButton);
    EXPECT_EQ(control.completions, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !picker.isVisible(); }, 1000));
    // Counted again once the picker is gone: closing must not complete a second time.
    EXPECT_EQ(control.completions, 1);
}

} // namespace
