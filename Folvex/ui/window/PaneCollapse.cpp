#include "ui/window/PaneCollapse.h"

#include <algorithm>

QRect PaneCollapse::newFrame(const Inputs &in)
{
    if (in.fullScreen || in.altHeld || !in.canResizeWindow)
        return in.frame;
    const int sign = in.collapsing ? 1 : -1;
    QRect frame = in.frame;
    if (in.sideBySide) {
        const int d = sign * in.paneSize.width();
        frame.setWidth(in.frame.width() - d);
        // A left pane: the other pane stays where it is on screen.
        if (in.firstPane)
            frame.moveLeft(in.frame.x() + d);
    } else {
        // Stacked panes: the window's top edge stays.
        frame.setHeight(in.frame.height() - sign * in.paneSize.height());
    }
    const QRect &screen = in.screenAvailable;
    if (screen.isEmpty())
        return frame;
    // Back inside the screen's far edges, then its near edges, then no larger than it.
    frame.moveLeft(frame.x() - std::max(0, frame.x() + frame.width() - (screen.x() + screen.width())));
    frame.moveTop(frame.y() - std::max(0, frame.y() + frame.height() - (screen.y() + screen.height())));
    frame.moveLeft(std::max(frame.x(), screen.x()));
    frame.moveTop(std::max(frame.y(), screen.y()));
    frame.setWidth(std::min(frame.width(), screen.width()));
    frame.setHeight(std::min(frame.height(), screen.height()));
    return frame;
}
