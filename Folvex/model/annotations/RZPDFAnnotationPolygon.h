#pragma once

#include "model/annotations/RZPDFAnnotationDrawn.h"

// A Polygon (closed) or PolyLine (open) annotation: straight segments through its stored
// vertices (/Vertices), stroked; a closed one is filled with the file's interior colour (/IC),
// which the application never changes. Its control points are its rectangle's corners; moving or
// resizing it carries the vertices along.
class RZPDFAnnotationPolygon : public RZPDFAnnotationDrawn
{
public:
    static std::shared_ptr<RZPDFAnnotationPolygon> imprintWith(const std::shared_ptr<QBPDFAnnotation> &annotation,
                                                               const std::shared_ptr<RZImprintPageLink> &page);
    // The chain through `vertices` moved by `offset`, closed when asked.
    static QPainterPath verticesPath(const QList<QPointF> &vertices, QPointF offset, bool closed);

    ImprintKind kind() const override { return ImprintKind::polygon; }
    QPainterPath bezierPath() const override;

protected:
    void drawOwn(RZImprintDrawing &drawing) const override;
    std::shared_ptr<RZPDFImprint> newInstance(const std::shared_ptr<QBPDFImprint> &pdfImprint) const override;

private:
    RZPDFAnnotationPolygon(const std::shared_ptr<QBPDFAnnotation> &annotation,
                           const std::shared_ptr<RZImprintPageLink> &page);
};
