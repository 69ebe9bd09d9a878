#pragma once

#include "model/view/editing/RZPDFMeasurement.h"

#include <QPointF>
#include <QRectF>
#include <optional>

class PageViewContext;
struct PointerEvent;

// The trackers that follow the pointer rather than page objects: the rubber band of the edit
// tool and the rectangle of the rectangle tool (drawn, moved by its inside, resized by its
// eight handles), the hand tool's scrolling and zoom rectangle, and the measurement. The
// rectangle is in page space of the first page in view. Main thread.
class BandTracker
{
public:
    // The rectangle and whether it is live.
    bool hasSelectionRect() const { return m_hasSelectionRect; }
    QRectF selectionRect() const { return m_hasSelectionRect ? m_selectionRect : QRectF(); }
    void setHasSelectionRect(PageViewContext &context, bool has);
    // Moves a live rectangle by `delta` (page units, y up), as an arrow key does with nothing
    // selected; false when there is none.
    bool moveSelectionRect(PageViewContext &context, QPointF delta);

    // Rectangle tool press: grabs the rectangle's inside (`clip`: the part that counts) or one
    // of its handles at `point`; with nothing grabbed and nothing selected the rectangle goes.
    // Answers whether the rectangle was grabbed.
    bool grab(PageViewContext &context, QPointF point, const QRectF &clip, bool hasObjectSelection);
    bool draggingSelectionRect() const { return m_grabbedHandle.has_value(); }
    // The handle rectangles at `zoom`: 0 to 3 the corners (x, y), (x + w, y + h), (x + w, y),
    // (x, y + h); 4 to 7 the edges at y, y + h, x, x + w.
    static QRectF handleRect(const QRectF &rect, int handle, float zoom);

    // One drag step of the band, the grabbed rectangle or the measurement. `lastMouse` is the
    // point of the previous step; `rectangleTool` and `keepRect` (the rectangle tool with a
    // selection, which keeps its rectangle) come from the tool.
    void drag(PageViewContext &context, QPointF location, QPointF lastMouse, const PointerEvent &event,
              bool mayStartBand, bool keepRect);

    // Measurement: started by the measuring tool's press, ended by any other press.
    const std::optional<RZPDFMeasurement> &measurement() const { return m_measurement; }
    void startMeasurement(qsizetype page, QPointF point, std::shared_ptr<QBPDFMeasurements> measurements)
    {
        m_measurement.emplace(page, point, std::move(measurements));
    }
    void dropMeasurement() { m_measurement.reset(); }

    // Hand tool: a drag step from `lastWindowPoint` (window space) scrolls so that the content
    // follows the hand; with Option it draws the zoom rectangle (none with Command as well).
    void handDrag(PageViewContext &context, const PointerEvent &event, QPointF downWindowPoint,
                  QPointF lastWindowPoint);
    // Hand tool release: Option and Command zoom out, an Option click zooms in, an Option drag
    // zooms to its rectangle.
    void handRelease(PageViewContext &context, const PointerEvent &event, QPointF downWindowPoint);
    // The zoom rectangle being drawn (window space); null when none.
    QRectF zoomRect() const { return m_zoomRect; }
    // Forgets the press (release clean-up).
    void endPress();

private:
    void updateSelectionRectangle(QPointF location, QPointF lastMouse);

    QRectF m_selectionRect;
    bool m_hasSelectionRect = false;
    QPointF m_origin;
    std::optional<int> m_grabbedHandle;
    std::optional<RZPDFMeasurement> m_measurement;
    QRectF m_zoomRect;
};
