#pragma once

#include "model/annotations/RZPDFAnnotationDrawn.h"

#include <QStringList>

// A Line annotation: its two control points are the stored end points (/L), each with an
// ending drawn at three times the width, filled with the interior colour where closed. The
// stroke and the interior colour share one transparency: an opaque colour takes the other's.
// Its rectangle is the segment's box widened by 9 × width + 1, written only by an edit.
class RZPDFAnnotationLine : public RZPDFAnnotationDrawn
{
public:
    static constexpr double kEndingScale = 3.0;

    static std::shared_ptr<RZPDFAnnotationLine> imprintWith(const std::shared_ptr<QBPDFAnnotation> &annotation,
                                                            const std::shared_ptr<RZImprintPageLink> &page);
    // A new black, printing line of no length at `rect`'s origin (page space) on `page`.
    static std::shared_ptr<RZPDFAnnotationLine> markupWithRect(const QRectF &rect,
                                                               const std::shared_ptr<RZImprintPageLink> &page);

    // The segment's box widened for endings of `width`.
    static QRectF drawnBoundsOf(QPointF start, QPointF end, double width);
    // How far beyond the segment a click still selects a line of `width`, before the hit slack.
    static float hitStretch(double width) { return width < 4 ? 2.0f : float(width / 2); }
    // The stroked segment and endings, and the closed endings to fill.
    struct Paths
    {
        QPainterPath stroked;
        QPainterPath filled;
    };
    static Paths pathsFrom(QPointF start, QPointF end, double width, const QString &startEnding, const QString &endEnding);

    ImprintKind kind() const override { return ImprintKind::annotationLine; }
    QPainterPath bezierPath() const override;
    void setLineControlPointsOrigin(QPointF start, QPointF end);
    QStringList strokeEndpoints() const;
    void setStrokeEndpoints(const QStringList &endings);

protected:
    std::shared_ptr<RZPDFImprint> newInstance(const std::shared_ptr<QBPDFImprint> &pdfImprint) const override;
    // The end points of /L, in page-object space.
    RZControlPoints pointsOfRecord() const override;
    void drawOwn(RZImprintDrawing &drawing) const override;

private:
    class Geometry;

    RZPDFAnnotationLine(const std::shared_ptr<QBPDFAnnotation> &annotation, const std::shared_ptr<RZImprintPageLink> &page);
    QPointF pointAt(qsizetype index) const;
    // Writes the control points into /L.
    void storeEndPoints();
};
