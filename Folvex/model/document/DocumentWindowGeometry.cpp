/*
 * Computes a new window's content size and position from plain inputs. A remembered size or
 * position wins; otherwise the page size is enlarged, gets room for the bars and is cut to the
 * main screen.
 */
#include "model/document/DocumentWindowGeometry.h"

#include "model/document/RZPDFDocument.h"

#include <algorithm>

namespace {

// Room the window's chrome around the page needs beside a view's own size.
constexpr double chromeAllowance = 16;

QSizeF enlarged(const DocumentWindowGeometry::Inputs &inputs)
{
    QSizeF size = inputs.documentSize.value_or(RZPDFDocument::defaultPageSizeWhenNone().size());
    // When a screen-fitting case follows, this factor cancels out, since the fit divides by the
    // scaled size; it shows only in the other cases.
    if (inputs.viewingScaleFactor == 2)
        size *= inputs.printViewingScaleFactor;
    const QSizeF screen = inputs.mainScreenAvailable.size();
    switch (inputs.windowHeight) {
    case 2:
        return size * double(float(screen.width() / size.width()));
    case 1:
        // A 600 x 800 page on a screen 1000 high is scaled by 1.25 to 750 x 1000.
        return size * double(float(screen.height() / size.height()));
    case 0:
        return inputs.defaultZoom == 1 ? size * 1.5 : size;
    default:
        return size;
    }
}

} // namespace

QSizeF DocumentWindowGeometry::contentSize(const Inputs &inputs)
{
    // A remembered size without a positive width is ignored and the size is computed afresh.
    if (inputs.savedContentSize && inputs.savedContentSize->width() > 0)
        return *inputs.savedContentSize;
    const QSizeF size = enlarged(inputs);
    const double editingBar = inputs.editingBarHeight.value_or(0) + chromeAllowance;
    const double sidebar = inputs.sidebarCollapsed ? chromeAllowance : inputs.sidebarWidth.value_or(0) + chromeAllowance;
    const QSizeF screen = inputs.mainScreenAvailable.size();
    // The 750 x 1000 page with a collapsed sidebar and no editing bar becomes 766 x 1000: the
    // extra 16 in height is cut off by the screen.
    return {std::min(sidebar + size.width(), screen.width()), std::min(size.height() + editingBar, screen.height())};
}

QPointF DocumentWindowGeometry::origin(const Inputs &inputs, const std::optional<QRectF> &ownScreenAvailable)
{
    if (inputs.startingWindowPosition)
        return *inputs.startingWindowPosition;
    return {ownScreenAvailable ? ownScreenAvailable->left() : 0, inputs.mainScreenAvailable.top()};
}
