#pragma once

#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <memory>
#include <optional>

class PageViewContext;
class RZPDFGuides;
class RZPDFImprint;
class RZPDFPage;
class ToolState;
struct PointerEvent;

// Alignment guides a dragged rectangle snaps to (RZPDFGuides makes them from a page).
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
    struct BaselineHit
    {
        Guide guide;
        // From the point to the baseline, along y.
        double distance = 0;
    };
    // Which of a rectangle's edges look for guides on an axis: both and the centre, or only the
    // low or the high edge (the one a resize drags).
    enum class Edge { all = 0, low = 1, high = 2 };
    virtual void setRect(const QRectF &rect, Edge vertical = Edge::all, Edge horizontal = Edge::all) = 0;
    virtual std::optional<Guide> closestVerticalGuide() const = 0;
    virtual std::optional<Guide> closestHorizontalGuide() const = 0;
    // The text baseline nearest to a point, however far.
    virtual std::optional<BaselineHit> closestBaselineGuideToPoint(QPointF point) const
    {
        (void)point;
        return std::nullopt;
    }
    // How near a guide must come to count (strictly nearer).
    virtual double tolerance() const { return 5.0; }
};

// Where a dragged point or selection lands: the grid, one axis (Shift), squares and snapped
// lines for new shapes, and the guides, which hold a moving selection while the pointer stays
// within their reach. The guides are made at the first step of a drag and dropped on release;
// while the text tool hovers they are the page's baselines. The guides nearest to what is placed
// are shown. Main thread.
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
    // Guides for dragging `dragged` over page `page`, unless there are guides already.
    void calculateGuidesForDraggedImprints(const QList<std::shared_ptr<RZPDFImprint>> &dragged,
                                           PageViewContext &context, qsizetype page);
    // The release: the guides go, shown or held.
    void dropGuides(PageViewContext &context);
    // The move step's translation on each axis with the selection's exact bounds `bounds`
    // after the proposed move; an axis locked by Shift is not snapped.
    QPointF guideTranslation(const QRectF &bounds, QPointF location, QPointF proposed, bool xLocked, bool yLocked);
    // A new shape's corner placed: moved onto the guides within reach when `snap`.
    QPointF snapPointToGuides(QPointF point, bool snap);
    // A resize: the guides within reach of the dragged edges of `rect` (what moves each edge
    // onto its guide), which the resize then holds.
    struct EdgeGuides
    {
        std::optional<SnapGuides::Guide> vertical;
        std::optional<SnapGuides::Guide> horizontal;
    };
    EdgeGuides guidesForEdges(const QRectF &rect, SnapGuides::Edge vertical, SnapGuides::Edge horizontal);
    void clearSnappedGuides();

    // The guides drawn over a page, in its page space.
    struct ShownGuides
    {
        qsizetype page = -1;
        std::optional<double> vertical;
        std::optional<double> horizontal;
    };
    const ShownGuides &shownGuides() const { return m_shown; }
    // After a drag step: the guides nearest to what was placed last are shown on `page`.
    void showClosestGuides(PageViewContext &context, qsizetype page);
    // After a nudge: the guides that the moved objects of page `page` (their exact bounds
    // `bounds`) now meet within 0.6 units are shown, for kFlashMilliseconds (until
    // eraseShownGuides).
    static constexpr int kFlashMilliseconds = 600;
    // The grid step when the preference gives none.
    static constexpr double kDefaultGridSpacing = 18;
    // The other objects' edges are gathered once for a run of nudges of the same objects and
    // kept until anything else on the page changes, so each nudge's search stays logarithmic.
    void flashGuides(const QList<std::shared_ptr<RZPDFImprint>> &moved, const QRectF &bounds, PageViewContext &context,
                     qsizetype page);
    // Before a drag step: the guides shown are taken away.
    void eraseShownGuides(PageViewContext &context);

    // The text tool's hover (none: the pointer left): the baseline within reach of the pointer
    // is shown and kept for a new text object to sit on.
    void handleBaselineGuidesForTextImprint(PageViewContext &context, const ToolState &tool,
                                            const PointerEvent *event);
    const std::optional<SnapGuides::BaselineHit> &closestBaseline() const { return m_closestBaseline; }

private:
    struct AxisSnap
    {
        std::optional<int> guide;
        double location = 0;
    };
    static double translationOnAxis(AxisSnap &snap, const std::optional<SnapGuides::Guide> &closest, double location,
                                    double proposed);

    void show(PageViewContext &context, const ShownGuides &shown);
    static ShownGuides closestOf(const SnapGuides &guides, qsizetype page);
    static void invalidate(PageViewContext &context, const ShownGuides &shown);

    // The nudges' guides, for the objects moved on the page whose object list they were gathered
    // from; the watcher drops them when another object or the page itself changes.
    struct FlashCache
    {
        std::shared_ptr<RZPDFGuides> guides;
        const RZPDFPage *page = nullptr;
        std::shared_ptr<const QList<std::shared_ptr<RZPDFImprint>>> objects;
        QList<std::shared_ptr<RZPDFImprint>> moved;
    };
    std::shared_ptr<RZPDFGuides> flashGuidesFor(const QList<std::shared_ptr<RZPDFImprint>> &moved, RZPDFPage &page,
                                                PageViewContext &context);
    FlashCache m_flash;
    std::unique_ptr<QObject> m_flashWatcher;

    std::shared_ptr<SnapGuides> m_guides;
    AxisSnap m_vertical;
    AxisSnap m_horizontal;
    ShownGuides m_shown;
    std::optional<SnapGuides::BaselineHit> m_closestBaseline;
    qsizetype m_lastMouseMovedPage = -1;
};
