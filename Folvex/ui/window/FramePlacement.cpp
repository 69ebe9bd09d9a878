/*
 * A frame sharing even one pixel with a screen comes back unchanged; an empty screen list counts
 * as meeting none, so the primary area is used.
 */
#include "ui/window/FramePlacement.h"

#include <algorithm>

QRect FramePlacement::ontoScreens(const QRect &frame, const QList<QRect> &screens, const QRect &primaryAvailable)
{
    if (std::any_of(screens.begin(), screens.end(), [&frame](const QRect &screen) { return screen.intersects(frame); }))
        return frame;
    return {primaryAvailable.topLeft(),
            QSize(std::min(frame.width(), primaryAvailable.width()), std::min(frame.height(), primaryAvailable.height()))};
}
