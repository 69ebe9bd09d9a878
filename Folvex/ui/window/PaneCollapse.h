#pragma once

#include <QRect>
#include <QSize>

// How the window's frame changes when a pane of a split collapses or comes back: the window
// gives up or gains the pane's room, so the other pane keeps its size and place on screen, and
// stays within the screen's available area. The frame is kept in full screen, with Alt held, or
// when the split may not resize its window. Pure; screen rectangles y down.
struct PaneCollapse
{
    struct Inputs
    {
        QRect frame;
        QSize paneSize;
        // Panes side by side (else stacked).
        bool sideBySide = true;
        // The pane is the split's first (left or top).
        bool firstPane = true;
        bool collapsing = true;
        QRect screenAvailable;
        bool altHeld = false;
        bool fullScreen = false;
        bool canResizeWindow = true;
    };

    static QRect newFrame(const Inputs &inputs);
};
