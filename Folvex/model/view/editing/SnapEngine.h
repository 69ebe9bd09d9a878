#pragma once

#include <QPointF>
#include <QRectF>
#include <memory>
#include <optional>

// Alignment guides a dragged rectangle snaps to. The guide subsystem answers this; until it is
// there no guides exist (SnapEngine works without).
class SnapGuides
{
public:
    virtual ~SnapGuides() = default;
    struct Guide
    {
        // Identifies the guide between calls.
        int id = 0;
        // The guide's position on its axis.
        double coordinate = 0;
        // What moves the rectangle given to setRect onto it.
        double offset = 0;
    };
    virtual void setRect(const QRectF &rect) = 0;
    virtual std::optional<Guide> closestVerticalGuide() const = 0;
    virtual std::optional<Guide> closestHorizontalGuide() const = 0;
};

// Where a dragged point or selection lands: the grid, one axis (Shift), squares and snapped
// lines for new shapes, and the guides, which hold a moving selection while the pointer stays
// within their reach. One engine per drag. Main thread.
class SnapEngine
{
public:
    // Rounds each coordinate to the nearest grid line, halves up (-10 goes to 0, not -18).
    // `spacing` 0 or less means 18.
    static QPointF gridSnap(QPointF point, double spacing);
    // Shift on a move: keeps the axis the pointer moved less along at the start's value.
    struct AxisLock
    {
        QPointF point;
        bool xLocked = false;
        bool yLocked = false;
    };
    static AxisLock constrainToAxis(QPointF point, QPointF start);
    // Shift on a new shape or a rubber band: the larger distance on both axes, signs kept.
    static QPointF constrainToSquare(QPointF point, QPointF origin);
    // Shift on a new line: horizontal or vertical within 16 units, else 45 degrees.
    static QPointF constrainLine(QPointF point, QPointF origin);
    // Shift on a measurement: horizontal or vertical, whichever axis the end moved more along
    // (vertical on a tie).
    static QPointF constrainTo90Degrees(QPointF point, QPointF start);

    void setGuides(std::shared_ptr<SnapGuides> guides) { m_guides = std::move(guides); }
    bool hasGuides() const { return m_guides != nullptr; }
    // The move step's translation on each axis with the selection's exact bounds `bounds`
    // after the proposed move; an axis locked by Shift is not snapped.
    QPointF guideTranslation(const QRectF &bounds, QPointF location, QPointF proposed, bool xLocked, bool yLocked);
    // A new shape's corner moved onto the guides within reach.
    QPointF snapPointToGuides(QPointF point);
    void clearSnappedGuides();

private:
    struct AxisSnap
    {
        std::optional<int> guide;
        double location = 0;
    };
    static double translationOnAxis(AxisSnap &snap, const std::optional<SnapGuides::Guide> &closest, double location,
                                    double proposed);

    std::shared_ptr<SnapGuides> m_guides;
    AxisSnap m_vertical;
    AxisSnap m_horizontal;
};
