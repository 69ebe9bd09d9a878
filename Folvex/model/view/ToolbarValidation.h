#pragma once

#include "model/view/CommandSnapshot.h"

#include <array>
#include <optional>

// Which of the document toolbar's buttons can act for the page view that has the keyboard, from
// a snapshot of the view's state. The buttons are set again only when the answers differ from
// the last ones, so a state change that changes no button costs nothing. Widget-free.
class ToolbarValidation
{
public:
    enum Item { back, forward, pageUp, pageDown, zoomOut, zoomIn, itemCount };
    using Enabled = std::array<bool, itemCount>;

    struct ViewState
    {
        // No page view (the window is closing): every button is off.
        bool present = false;
        bool canGoBack = false, canGoForward = false;
        bool zoomOutOK = false, zoomInOK = false;
        // Continuous pages page by scrolling: up and down follow the vertical scroller's ends.
        bool continuous = false;
        int scrollValue = 0, scrollMinimum = 0, scrollMaximum = 0;
        // Otherwise whether a page (or pair) lies before and after the one shown.
        bool pageBefore = false, pageAfter = false;
    };

    // The buttons' answers: the window's command rules for back, forward, page up and down and
    // zoom, so the buttons and the menu items of those commands agree.
    static Enabled enabled(const ViewState &state);
    // The navigation and zoom of the view state, in the command rules' snapshot. Continuous
    // pages page by scrolling, so up and down follow the scroller's ends; otherwise whether a
    // page (or pair) lies before or after the one shown.
    static void takeViewState(CommandSnapshot &snapshot, const ViewState &state);
    // The answers for the state when they differ from the last ones given, else none.
    std::optional<Enabled> update(const ViewState &state);
    // Forgets the last answers (the buttons were made anew).
    void reset() { m_last.reset(); }

private:
    std::optional<Enabled> m_last;
};
