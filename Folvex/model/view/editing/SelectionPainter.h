#pragma once

#include "model/view/editing/ObjectSelection.h"

#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QtGlobal>

#include <optional>

class MouseDispatch;
class QFontMetricsF;
class QPainter;

// Draws what the user has selected on one page, on any QPainter whose transformation maps the
// page's page space (y up) onto the device: outlines and handles of the selected page objects,
// the rubber band or rectangle with its size labels, the text highlight, the object being drawn
// out, the measurement and the alignment guides. Every stroke uses a pen of its own; the painter is left as it was
// found. Main thread.
class SelectionPainter
{
public:
    struct Look
    {
        // The window has the keyboard focus.
        bool keyWindow = true;
        // Text highlight; drawn with multiply blending.
        QColor textSelection = QColor::fromRgbF(1.0f, 251.0f / 255.0f, 0.0f, 0.5f);
    };

    // Draws page `page`'s part of the selection at `zoom` (screen points per page unit).
    static void drawPage(QPainter &painter, const MouseDispatch &dispatch, qsizetype page, float zoom,
                         const Look &look);
    // The width and height labels of a rectangle ("←W→"), as drawn inside it.
    static QString sizeLabel(double length);

private:
    static void drawObjectSelection(QPainter &painter, const MouseDispatch &dispatch, float zoom, const Look &look);
    static void drawSelectionRect(QPainter &painter, const MouseDispatch &dispatch, const QRectF &pageBounds,
                                  float zoom, const Look &look);
    static void drawSelectionOf(QPainter &painter, const ObjectSelection::Items &items, float zoom, const Look &look);
    // The distances from the rectangle to the page's edges, beside each edge.
    static void drawDistanceLabels(QPainter &painter, const QRectF &rect, QSizeF page, const QFontMetricsF &metrics,
                                   float zoom);
    static void drawTextSelection(QPainter &painter, const MouseDispatch &dispatch, qsizetype page, const Look &look);
    // The area (the painter's logical space) that the painter can change: a paint event's
    // region and the painter's own clip, a little wider for smoothed edges; none when nothing
    // bounds it.
    static std::optional<QRectF> paintableArea(const QPainter &painter);
    static void drawCreation(QPainter &painter, const MouseDispatch &dispatch, float zoom);
    static void drawMeasurement(QPainter &painter, const MouseDispatch &dispatch, qsizetype page, float zoom);
    // The snapping grid over the page, while View ▸ Show Grid is on.
    static void drawGrid(QPainter &painter, const MouseDispatch &dispatch, qsizetype page, float zoom);
    // The alignment guides of the drag or hover, across the page.
    static void drawGuides(QPainter &painter, const MouseDispatch &dispatch, qsizetype page, float zoom);
    // Text upright in a y-up painter, its baseline's left end at `at`, turned by `degrees`.
    static void drawLabel(QPainter &painter, const QString &text, QPointF at, float zoom, double degrees = 0);
};
