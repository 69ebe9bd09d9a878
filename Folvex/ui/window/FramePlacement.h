#pragma once

#include <QList>
#include <QRect>

// Where a remembered window frame goes now: where it was while it meets a screen, else onto the
// primary screen's available area (no larger than it), as when a screen has gone since. Pure.
struct FramePlacement
{
    static QRect ontoScreens(const QRect &frame, const QList<QRect> &screens, const QRect &primaryAvailable);
};
