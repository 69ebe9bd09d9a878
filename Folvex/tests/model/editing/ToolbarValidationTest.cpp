/*
 * Checks which toolbar buttons are enabled for a given view state, and when a change is reported.
 * The first two tests call the stateless ToolbarValidation::enabled with hand-made states. The
 * last uses an instance, whose update compares with its previous answer and returns something only
 * when a button differs.
 */
#include "model/view/ToolbarValidation.h"

#include <gtest/gtest.h>

namespace {

using Item = ToolbarValidation::Item;
using State = ToolbarValidation::ViewState;

State view()
{
    // Present must be set, since without it every button is off whatever the other values say.
    State state;
    state.present = true;
    return state;
}

TEST(ToolbarValidationTest, PagingFollowsTheScrollerWhenContinuousElseThePages)
{
    struct Case
    {
        const char *name;
        bool continuous;
        int value, minimum, maximum;
        bool before, after;
        bool up, down;
    };
    // The continuous rows set the page flags against the scroller: at the top a page before
    // exists, yet up is off, and in the middle neither flag is set, yet both buttons are on.
    const Case cases[] = {
        {"continuous at the top", true, 0, 0, 900, true, true, false, true},
        {"continuous in the middle", true, 450, 0, 900, false, false, true, true},
        {"continuous at the bottom", true, 900, 0, 900, true, true, true, false},
        {"continuous, all in sight", true, 0, 0, 0, true, true, false, false},
        {"single first page", false, 0, 0, 900, false, true, false, true},
        {"single last page", false, 900, 0, 900, true, false, true, false},
        {"single only page", false, 0, 0, 0, false, false, false, false},
    };
    for (const Case &each : cases) {
        State state = view();
        state.continuous = each.continuous;
        state.scrollValue = each.value;
        state.scrollMinimum = each.minimum;
        state.scrollMaximum = each.maximum;
        state.pageBefore = each.before;
        state.pageAfter = each.after;
        const auto answers = ToolbarValidation::enabled(state);
        EXPECT_EQ(answers[Item::pageUp], each.up) << each.name;
        EXPECT_EQ(answers[Item::pageDown], each.down) << each.name;
    }
}

TEST(ToolbarValidationTest, WithoutAViewEveryButtonIsOff)
{
    State state;
    // These flags would switch buttons on, so only the absent view can keep them off. The same
    // state is then tried with a view.
    state.canGoBack = state.canGoForward = state.zoomInOK = state.zoomOutOK = state.pageAfter = true;
    EXPECT_EQ(ToolbarValidation::enabled(state), ToolbarValidation::Enabled{});
    state.present = true;
    const auto answers = ToolbarValidation::enabled(state);
    EXPECT_TRUE(answers[Item::back] && answers[Item::forward] && answers[Item::zoomIn] && answers[Item::zoomOut]);
    EXPECT_TRUE(answers[Item::pageDown]);
    // No page before was set, so a present view alone does not enable paging up.
    EXPECT_FALSE(answers[Item::pageUp]);
}

TEST(ToolbarValidationTest, AnswersOnlyWhenAButtonChanges)
{
    ToolbarValidation validation;
    State state = view();
    state.continuous = true;
    state.scrollMaximum = 900;
    state.scrollValue = 100;
    // The first update has nothing to compare with, so it answers and sets the baseline for the
    // loop.
    ASSERT_TRUE(validation.update(state));
    // Scrolling between the ends changes no button.
    for (int value = 110; value < 900; value += 50) {
        // Values run from 110 to 860, so neither end is reached and both paging buttons stay on.
        state.scrollValue = value;
        EXPECT_FALSE(validation.update(state)) << value;
    }
    state.scrollValue = 900;
    const auto atBottom = validation.update(state);
    ASSERT_TRUE(atBottom);
    EXPECT_FALSE((*atBottom)[Item::pageDown]);
    // Reset forgets the last answer, so the unchanged state is reported once more.
    validation.reset();
    EXPECT_TRUE(validation.update(state));
}

} // namespace
