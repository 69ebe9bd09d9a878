/*
 * Computes the find window's starting rectangle from plain geometry; with 260 points of content,
 * the height shrinks by 60 and the top stays put.
 */
#include "services/find/FindWindowPlacement.h"

#include <algorithm>

QRectF FindWindowPlacement::frame(const QRectF &documentFrame, const QRectF &screen, const QSizeF &findFrame,
                                  double contentHeight)
{
    const double x = std::max(screen.x(), documentFrame.center().x() - findFrame.width() / 2);
    const double excess = std::max(0.0, contentHeight - kMaxContentHeight);
    return {x, documentFrame.top() + kTopOffset, findFrame.width(), findFrame.height() - excess};
}
