#pragma once

#include "model/view/editing/SnapEngine.h"

#include <QPointF>
#include <functional>
#include <memory>

class PageViewContext;
class RZPDFImprint;
class RZPDFPage;
class RZPDFStrokeImprint;
class ToolState;
struct PointerEvent;

// Creating a page object by dragging: the press makes it at the press point (not yet on the
// page), each drag step grows it (a scribble gets a segment, a line its end, a shape its
// opposite corner, a polygon its moving vertex), the release gives a tiny object its default
// size and hands it over to be added. A polygon stays under creation across presses until it
// closes. Main thread.
class CreateTracker
{
public:
    // Makes the object of a tool at a point of a page, not added to it; none for a tool that
    // makes none. The page view's creation hooks answer this; the default covers the strokes.
    using Factory = std::function<std::shared_ptr<RZPDFImprint>(int tool, const std::shared_ptr<RZPDFPage> &page,
                                                                QPointF start)>;
    static std::shared_ptr<RZPDFImprint> createStroke(int tool, const std::shared_ptr<RZPDFPage> &page, QPointF start);

    void setFactory(Factory factory) { m_factory = std::move(factory); }

    const std::shared_ptr<RZPDFImprint> &newCreateItem() const { return m_item; }
    bool isCreating() const { return m_item != nullptr; }
    // A polygon under creation (it outlives its releases).
    bool isPolygon() const;
    // A scribble or a highlighter stroke under creation: drawn point by point.
    bool isFreeHand() const;
    // Starts an object of the tool at `start`; false when the tool makes none.
    bool begin(int tool, const std::shared_ptr<RZPDFPage> &page, QPointF start);
    // A later press while a polygon is drawn: adds a vertex, or closes it on a double click.
    // `createdByThisPress`: the press also made the polygon.
    void addPolygonVertex(PageViewContext &context, qsizetype page, QPointF point, int clickCount,
                          bool createdByThisPress);
    // One growth step to `location` (page space), with the press point `origin`.
    void grow(PageViewContext &context, qsizetype page, QPointF origin, QPointF location, const PointerEvent &event,
              const ToolState &tool, SnapEngine &snap);
    // The release: the finished object, ready to be added; none while a polygon stays open.
    std::shared_ptr<RZPDFImprint> finish();
    // Leaving a creation (another tool's press): the object as it stands, none when none.
    std::shared_ptr<RZPDFImprint> abandon();

private:
    void growFreeHand(PageViewContext &context, qsizetype page, RZPDFStrokeImprint &stroke, QPointF location);
    void growShape(PageViewContext &context, qsizetype page, QPointF origin, QPointF location,
                   const PointerEvent &event, const ToolState &tool, SnapEngine &snap);
    void growPolygon(PageViewContext &context, qsizetype page, QPointF origin, QPointF location);

    Factory m_factory = &CreateTracker::createStroke;
    std::shared_ptr<RZPDFImprint> m_item;
    int m_tool = 0;
};
