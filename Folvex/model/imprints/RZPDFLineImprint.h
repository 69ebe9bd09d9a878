#pragma once

#include "model/imprints/RZPDFStrokeImprint.h"

// A straight line: its geometry is its two control points, start and end, so it stores no
// "path"; it is selected by an outline around the segment.
class RZPDFLineImprint : public RZPDFStrokeImprint
{
public:
    static std::shared_ptr<RZPDFLineImprint> imprintWith(const std::shared_ptr<QBPDFImprint> &pdfImprint,
                                                         const std::shared_ptr<RZImprintPageLink> &page);

    ImprintKind kind() const override { return ImprintKind::line; }

    void setLineControlPointsOrigin(QPointF start, QPointF end);
    // The second control point's coordinates (0 with fewer than two points); the setters keep
    // the first point and render again.
    double x2() const { return end().x(); }
    double y2() const { return end().y(); }
    void setX2(double x);
    void setY2(double y);

    // One path from the first control point to the second, made on every call.
    QList<RZBezierPath> bezierPaths() override;
    // The geometry comes from the control points: the paths given are ignored.
    void setBezierPaths(const QList<RZBezierPath> &) override { geometry().resized(); }
    void setBezierPath(const RZBezierPath &) override { geometry().resized(); }
    void sizeToFit() override { }
    QList<RZBezierPath> renderedPaths() override { return bezierPaths(); }

protected:
    RZPDFLineImprint(const std::shared_ptr<QBPDFImprint> &pdfImprint, const std::shared_ptr<RZImprintPageLink> &page);
    std::shared_ptr<RZPDFStrokeImprint> makeSameKind(const std::shared_ptr<QBPDFImprint> &pdfImprint) const override;
    QVariantMap storedDictionary() const override;

private:
    // Its bounds are the segment's box grown by half the stroke width; it is selected by an
    // outline around the segment.
    class Geometry;

    QPointF end() const;
};
