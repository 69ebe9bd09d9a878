#pragma once

#include <QList>
#include <QRectF>

class QPainter;

// How the fine-selection tool marks page content, drawn by the page view over the page in view
// coordinates at `scale` (the viewing scale), so lines and handles keep their screen size.
namespace FineSelectionDrawing {
// The boxes of the object under the pointer while Command is held.
void drawAllBounds(QPainter &painter, const QList<QRectF> &rects, double scale);
// The selected object: each node's box, with a handle square on each corner.
void drawSelection(QPainter &painter, const QList<QRectF> &rects, double scale);
// The rectangle the object will fill when the drag ends.
void drawDraggingRect(QPainter &painter, const QRectF &rect, double scale);
}
