#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

// Where a new document window goes and how large its content is: the document's size, enlarged
// as the preferences say, plus room for the sidebar and the editing bar, within the main screen's
// available area. Pure; screen rectangles in screen points, y down.
struct DocumentWindowGeometry
{
    // What the size depends on.
    struct Inputs
    {
        // The union of the page bounds; none when the document has no pages.
        std::optional<QSizeF> documentSize;
        float printViewingScaleFactor = 1;
        qint64 viewingScaleFactor = 1; // 2: enlarged by the print viewing scale
        qint64 windowHeight = 0;       // 0: from the default zoom, 1: screen height, 2: screen width
        qint64 defaultZoom = 0;        // 1: 150 %
        // None: no such view in the window.
        std::optional<double> editingBarHeight;
        std::optional<double> sidebarWidth;
        bool sidebarCollapsed = true;
        QRectF mainScreenAvailable;
        // Remembered by the page view for this document.
        std::optional<QSizeF> savedContentSize;
        std::optional<QPointF> startingWindowPosition;
    };

    static QSizeF contentSize(const Inputs &inputs);
    // The top-left corner of the window's frame: the remembered position, else the left edge of
    // the window's own screen (0 without one) at the top of the main screen.
    static QPointF origin(const Inputs &inputs, const std::optional<QRectF> &ownScreenAvailable);
};
