/*
 * Turns a page's objects and text lines into sorted lists of x and y coordinates, then finds the
 * coordinate nearest to a rectangle's edges or to a point. The two factories fill and sort an
 * instance; setRect then records the edges to match, so a vertical or horizontal query made before
 * it finds nothing. Text baselines go on two axes, one for rectangles and one for the point query,
 * and an index on one axis means nothing on the other.
 */
#include "model/view/editing/RZPDFGuides.h"

#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"

#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/text/QBPDFBaseline.h>
#include <QBPDFKit/text/QBPDFTextBlob.h>

#include <algorithm>
#include <cmath>

QList<RZPDFGuides::Baseline> RZPDFGuides::baselinesOf(RZPDFPage &page)
{
    const auto pdfPage = page.pdfPage();
    if (!pdfPage)
        return {};
    pdfPage->prepareForSelection();
    // The engine measures text from the media box's corner, page objects from the visible area's.
    const QPointF origin = page.croppedMediaBox().topLeft();
    QList<Baseline> lines;
    for (const auto &baseline : pdfPage->baselines()) {
        if (baseline->isEmpty())
            continue;
        // The height is that of the first blob, the left end the smallest x of the line. With the
        // origin at (20, 30), a line starting at height 130 with smallest x 70 becomes y 100, left
        // 50.
        const QPointF start = baseline->blobs().first()->location();
        lines.append({start.y() - origin.y(), baseline->minX() - origin.x()});
    }
    return lines;
}

std::shared_ptr<RZPDFGuides> RZPDFGuides::forDraggedImprints(const Imprints &dragged, RZPDFPage &page)
{
    auto guides = std::make_shared<RZPDFGuides>();
    // Objects that give no guides take none either: alone they are dragged freely.
    const bool snaps = std::any_of(dragged.cbegin(), dragged.cend(), [](const auto &imprint) {
        return imprint && imprint->capabilities().isUsedWithGuides;
    });
    // The result is then an empty object, not null: it can be queried and matches nothing.
    if (!snaps)
        return guides;
    const auto imprints = page.imprints();
    guides->addGuidesForImprints(imprints ? *imprints : Imprints(), baselinesOf(page), dragged);
    return guides;
}

std::shared_ptr<RZPDFGuides> RZPDFGuides::forBaselines(RZPDFPage &page)
{
    auto guides = std::make_shared<RZPDFGuides>();
    guides->addGuidesForBaselines(baselinesOf(page));
    return guides;
}

void RZPDFGuides::add(Coordinates &axis, double coordinate)
{
    // A NaN would break the ordering that sorting and the binary search rely on.
    if (std::isfinite(coordinate))
        axis.push_back(coordinate);
}

void RZPDFGuides::settle(Coordinates &axis)
{
    // unique drops only equal neighbours, so the sort has to come first.
    std::sort(axis.begin(), axis.end());
    axis.erase(std::unique(axis.begin(), axis.end()), axis.end());
}

void RZPDFGuides::settleAll()
{
    settle(m_vertical);
    settle(m_horizontal);
    settle(m_baselines);
}

void RZPDFGuides::addGuidesForImprints(const Imprints &imprints, const QList<Baseline> &baselines,
                                       const Imprints &dragged)
{
    for (const auto &imprint : imprints) {
        // Note indicators (which follow their annotation) and the like give no guides.
        if (!imprint || dragged.contains(imprint) || !imprint->capabilities().isUsedWithGuides)
            continue;
        const QRectF r = imprint->geometry().bounds().normalized();
        for (const double x : {r.left(), r.center().x(), r.right()})
            add(m_vertical, x);
        for (const double y : {r.top(), r.center().y(), r.bottom()})
            add(m_horizontal, y);
    }
    // Left ends go in before the call below, which sorts all three axes even when there are no
    // text lines.
    for (const Baseline &line : baselines)
        add(m_vertical, line.left);
    addGuidesForBaselines(baselines);
}

void RZPDFGuides::addGuidesForBaselines(const QList<Baseline> &baselines)
{
    for (const Baseline &line : baselines) {
        add(m_horizontal, line.y);
        add(m_baselines, line.y);
    }
    settleAll();
}

QList<double> RZPDFGuides::edgesOf(double low, double length, Edge edge)
{
    switch (edge) {
    case Edge::low:
        return {low};
    case Edge::high:
        return {low + length};
    case Edge::all:
        break;
    }
    // Low 10 and length 40 give 10, 30 and 50.
    return {low, low + length / 2, low + length};
}

void RZPDFGuides::setRect(const QRectF &rect, Edge vertical, Edge horizontal)
{
    m_verticalEdges = edgesOf(rect.x(), rect.width(), vertical);
    m_horizontalEdges = edgesOf(rect.y(), rect.height(), horizontal);
}

std::optional<SnapGuides::Guide> RZPDFGuides::closest(const Coordinates &axis, const QList<double> &edges,
                                                      double tolerance)
{
    std::optional<Guide> best;
    for (const double edge : edges) {
        // The nearest coordinates are the neighbours of the edge's place in the sorted axis.
        const auto at = std::lower_bound(axis.begin(), axis.end(), edge);
        // For edge 103 on {100, 104, 200} the loop tries 100 (offset -3), then 104 (offset 1), and
        // returns index 1. On a tie the match found first stays.
        for (auto it = at == axis.begin() ? at : at - 1; it != axis.end() && it <= at; ++it) {
            const double offset = *it - edge;
            if (std::abs(offset) < tolerance && (!best || std::abs(offset) < std::abs(best->offset)))
                best = Guide{int(it - axis.begin()), *it, offset};
        }
    }
    return best;
}

std::optional<SnapGuides::Guide> RZPDFGuides::closestVerticalGuide() const
{
    return closest(m_vertical, m_verticalEdges, tolerance());
}

std::optional<SnapGuides::Guide> RZPDFGuides::closestHorizontalGuide() const
{
    return closest(m_horizontal, m_horizontalEdges, tolerance());
}

std::optional<SnapGuides::BaselineHit> RZPDFGuides::closestBaselineGuideToPoint(QPointF point) const
{
    // Without a distance limit the nearest baseline wins however far away it is. The offset is the
    // baseline's height minus the point's.
    const auto guide = closest(m_baselines, {point.y()}, INFINITY);
    if (!guide)
        return std::nullopt;
    return BaselineHit{*guide, guide->offset};
}
