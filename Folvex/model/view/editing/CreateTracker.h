#pragma once

#include "model/view/editing/SnapEngine.h"
#include "model/view/tools/ToolDescriptor.h"

#include <QList>
#include <QPointF>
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
    const std::shared_ptr<RZPDFImprint> &newCreateItem() const { return m_item; }
    bool isCreating() const { return m_item != nullptr; }
    // A polygon under creation (it outlives its releases).
    bool isPolygon() const;
    // A scribble or a highlighter stroke under creation: drawn point by point.
    bool isFreeHand() const;
    // Starts an object of the tool (a palette number) at `start`, made by the tool's factory;
    // false when the tool makes none.
    bool begin(int tool, const std::shared_ptr<RZPDFPage> &page, QPointF start);
    // A later press while a polygon is drawn: adds a vertex, or closes it on a double click.
    // `createdByThisPress`: the press also made the polygon.
    void addPolygonVertex(PageViewContext &context, qsizetype page, QPointF point, int clickCount,
                          bool createdByThisPress);
    // One growth step to `location` (page space), with the press point `origin`.
    void grow(PageViewContext &context, qsizetype page, QPointF origin, QPointF location, const PointerEvent &event,
              const ToolState &tool, SnapEngine &snap);
    // The release: the finished object, ready to be added, then any made with it that join the
    // page after it (a check box's label); none while a polygon stays open. A scribble drawn
    // with the mouse is smoothed unless Command is held at the release, one drawn with a
    // tablet's pen only when it is.
    QList<std::shared_ptr<RZPDFImprint>> finish(const PointerEvent &release);
    // Leaving a creation (another tool's press): the object as it stands, none when none.
    std::shared_ptr<RZPDFImprint> abandon();

private:
    void growFreeHand(PageViewContext &context, qsizetype page, RZPDFStrokeImprint &stroke, QPointF location);
    void growShape(PageViewContext &context, qsizetype page, QPointF origin, QPointF location,
                   const PointerEvent &event, const ToolState &tool, SnapEngine &snap);
    void growPolygon(PageViewContext &context, qsizetype page, QPointF origin, QPointF location);

    // How the tool that made the object grows it.
    bool draws(ToolDescriptor::Drawing drawing) const;

    std::shared_ptr<RZPDFImprint> m_item;
    int m_tool = 0;
    QPointF m_start;
    // The last drag step of a scribble pressed less than fully: a tablet's pen drew it.
    bool m_wasDrawnWithTablet = false;
};
