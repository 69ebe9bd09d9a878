#pragma once

#include "model/view/editing/SnapEngine.h"

#include <QList>
#include <memory>
#include <vector>

class RZPDFImprint;
class RZPDFPage;

// The alignment guides of one drag or hover on a page, in its page space: the edges and centres
// of the page's objects that are not being dragged, and the text lines (their baselines and left
// ends). A rectangle being placed finds the guide nearest to its edges, strictly within the
// tolerance. The guides are fixed once made, so a guide's id holds for the whole drag. Main thread.
class RZPDFGuides : public SnapGuides
{
public:
    static constexpr double kDefaultTolerance = 5.0;
    // A line of page text: its baseline's height and its left end.
    struct Baseline
    {
        double y = 0;
        double left = 0;
    };
    using Imprints = QList<std::shared_ptr<RZPDFImprint>>;

    // The page's text lines in page space; none for a page without text.
    static QList<Baseline> baselinesOf(RZPDFPage &page);
    // Guides for dragging `dragged` over the page's other objects that give guides and its
    // text; none when no dragged object takes guides.
    static std::shared_ptr<RZPDFGuides> forDraggedImprints(const Imprints &dragged, RZPDFPage &page);
    // The baselines of the page's text only (the text tool's hover).
    static std::shared_ptr<RZPDFGuides> forBaselines(RZPDFPage &page);

    void addGuidesForImprints(const Imprints &imprints, const QList<Baseline> &baselines, const Imprints &dragged);
    void addGuidesForBaselines(const QList<Baseline> &baselines);

    void setRect(const QRectF &rect, Edge vertical = Edge::all, Edge horizontal = Edge::all) override;
    std::optional<Guide> closestVerticalGuide() const override;
    std::optional<Guide> closestHorizontalGuide() const override;
    std::optional<BaselineHit> closestBaselineGuideToPoint(QPointF point) const override;
    double tolerance() const override { return m_tolerance; }
    void setTolerance(double tolerance) { m_tolerance = tolerance; }

private:
    // Sorted, each coordinate once: a guide's id is its index on its axis.
    using Coordinates = std::vector<double>;
    static void add(Coordinates &axis, double coordinate);
    static void settle(Coordinates &axis);
    static std::optional<Guide> closest(const Coordinates &axis, const QList<double> &edges, double tolerance);
    void settleAll();
    static QList<double> edgesOf(double low, double length, Edge edge);

    Coordinates m_vertical;
    Coordinates m_horizontal;
    Coordinates m_baselines;
    QList<double> m_verticalEdges;
    QList<double> m_horizontalEdges;
    double m_tolerance = kDefaultTolerance;
};
