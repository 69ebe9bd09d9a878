/*
 * Tests two rules for tool buttons without any widgets. ToolLock decides from a click whether a
 * tool being turned on is also locked or put in its second state. PressHoldMenu decides whether a
 * press opens the menu at once, after a hold or not at all. Clicks are plain values, and the time
 * comes from a callback that the test moves forward.
 */
#include "model/controls/PressHoldMenu.h"
#include "model/controls/ToolLock.h"

#include <gtest/gtest.h>

namespace {

using Click = ToolLock::Click;
using Kind = Click::Kind;

TEST(ToolLockTest, ClicksLockAndSwitchTheSecondState)
{
    struct Case
    {
        const char *name;
        bool allowsLocking, allowsSecondState, keepToolsSelected;
        Click click;
        bool locked, secondState;
    };
    // The last number in a click is its count. Two clicks lock a tool or switch its second state,
    // and where both are allowed only the lock is set. Keeping tools selected locks after a single
    // click and even for a click of another kind. The right press has false as its middle value,
    // and its two clicks do nothing.
    const Case cases[] = {
        {"single click", true, false, false, {Kind::press, true, 1}, false, false},
        {"double click locks", true, false, false, {Kind::press, true, 2}, true, false},
        {"keep selected locks", true, false, true, {Kind::press, true, 1}, true, false},
        {"right press", true, false, false, {Kind::press, false, 2}, false, false},
        {"menu with keep selected", true, false, true, {Kind::other, true, 1}, true, false},
        {"second state on double", false, true, false, {Kind::press, true, 2}, false, true},
        {"second state on release", false, true, false, {Kind::release, true, 2}, false, true},
        {"second state single", false, true, false, {Kind::press, true, 1}, false, false},
        {"both: locking wins", true, true, false, {Kind::press, true, 2}, true, false},
    };
    for (const Case &c : cases) {
        ToolLock lock(c.allowsLocking, c.allowsSecondState);
        lock.setState(true, &c.click, c.keepToolsSelected);
        EXPECT_EQ(lock.isLocked(), c.locked) << c.name;
        EXPECT_EQ(lock.secondStateActive(), c.secondState) << c.name;
    }
}

TEST(ToolLockTest, TurningOffClearsLockAndSecondState)
{
    ToolLock lock(true, true);
    const Click twice{Kind::press, true, 2};
    lock.setState(true, &twice, false);
    // The double click above only locks the tool, so the second state is set by hand to give the
    // next call both to clear.
    lock.setSecondStateActive(true);
    ASSERT_TRUE(lock.isLocked());
    // Turning a tool off needs no click, so null is passed here.
    lock.setState(false, nullptr, false);
    EXPECT_FALSE(lock.isLocked());
    EXPECT_FALSE(lock.secondStateActive());
}

TEST(PressHoldMenuTest, MenuOpensAfterAQuarterSecondHeld)
{
    std::chrono::milliseconds now{1000};
    PressHoldMenu rule([&now] { return now; });

    // A short click on a tool that is off only chooses it.
    EXPECT_EQ(rule.press(false, 1), PressHoldMenu::Answer::waitForHold);
    now += std::chrono::milliseconds(249);
    // One millisecond short of the hold time. The release then ends the wait, so nothing is due at
    // 259 either.
    EXPECT_FALSE(rule.menuDue());
    rule.release();
    now += std::chrono::milliseconds(10);
    EXPECT_FALSE(rule.menuDue());

    // Held for the quarter second, the menu opens, once.
    EXPECT_EQ(rule.press(false, 1), PressHoldMenu::Answer::waitForHold);
    now += std::chrono::milliseconds(250);
    EXPECT_TRUE(rule.menuDue());
    // The first true answer uses up the hold, so repeated asking cannot open a second menu.
    EXPECT_FALSE(rule.menuDue());

    // On a tool already on, a press opens it at once; a double click does not.
    EXPECT_EQ(rule.press(true, 1), PressHoldMenu::Answer::openMenu);
    EXPECT_EQ(rule.press(true, 2), PressHoldMenu::Answer::track);
    now += std::chrono::milliseconds(500);
    // The double click started no wait, so even half a second later no menu is due.
    EXPECT_FALSE(rule.menuDue());
}

} // namespace
