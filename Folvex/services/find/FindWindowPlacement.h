#pragma once

#include <QRectF>

// Where a document window's find window goes when it first shows (screen coordinates, y down):
// centred on the document window but never left of its screen's left edge, its top 50 points
// below the document window's top, and no more than 200 points of content tall (taller content
// is shrunk from the bottom, so the top stays). Pure.
namespace FindWindowPlacement {
inline constexpr double kTopOffset = 50;
inline constexpr double kMaxContentHeight = 200;

// `findFrame` is the find window's frame size with `contentHeight` of it its content.
QRectF frame(const QRectF &documentFrame, const QRectF &screen, const QSizeF &findFrame, double contentHeight);
}
