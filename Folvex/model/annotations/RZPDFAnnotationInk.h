#pragma once

#include "model/annotations/RZPDFAnnotationDrawn.h"

// An Ink annotation: freehand strokes (/InkList) drawn as open polylines in one colour, width
// and dash, never filled. Its control points are its rectangle's corners; moving or resizing
// it carries the strokes along. At most kMaxPoints points are drawn (the first time more are
// met, a log line says so).
class RZPDFAnnotationInk : public RZPDFAnnotationDrawn
{
public:
    static constexpr qsizetype kMaxPoints = 100000;

    static std::shared_ptr<RZPDFAnnotationInk> imprintWith(const std::shared_ptr<QBPDFAnnotation> &annotation,
                                                           const std::shared_ptr<RZImprintPageLink> &page);
    // One open subpath per stroke, the points moved by `offset`; a one-point stroke adds only its
    // move; points past `limit` are dropped.
    static QPainterPath strokesPath(const QList<QList<QPointF>> &strokes, QPointF offset, qsizetype limit = kMaxPoints);

    ImprintKind kind() const override { return ImprintKind::ink; }
    QPainterPath bezierPath() const override;

protected:
    std::shared_ptr<RZPDFImprint> newInstance(const std::shared_ptr<QBPDFImprint> &pdfImprint) const override;

private:
    RZPDFAnnotationInk(const std::shared_ptr<QBPDFAnnotation> &annotation, const std::shared_ptr<RZImprintPageLink> &page);
};
