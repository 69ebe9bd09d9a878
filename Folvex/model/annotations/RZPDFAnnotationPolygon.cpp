#include "model/annotations/RZPDFAnnotationPolygon.h"

#include <QBPDFKit/annotations/QBPDFAnnotationPolygon.h>

namespace {

const RZPDFAnnotationDrawn::Family kPolygonFamily{RZPDFAnnotationDrawn::Coupling::none, false, true, false};

} // namespace

RZPDFAnnotationPolygon::RZPDFAnnotationPolygon(const std::shared_ptr<QBPDFAnnotation> &annotation,
                                               const std::shared_ptr<RZImprintPageLink> &page)
    : RZPDFAnnotationDrawn(annotation, page, kPolygonFamily)
{
    finishLoading();
}

std::shared_ptr<RZPDFAnnotationPolygon> RZPDFAnnotationPolygon::imprintWith(
    const std::shared_ptr<QBPDFAnnotation> &annotation, const std::shared_ptr<RZImprintPageLink> &page)
{
    return std::shared_ptr<RZPDFAnnotationPolygon>(new RZPDFAnnotationPolygon(annotation, page));
}

std::shared_ptr<RZPDFImprint> RZPDFAnnotationPolygon::newInstance(const std::shared_ptr<QBPDFImprint> &pdfImprint) const
{
    return imprintWith(std::dynamic_pointer_cast<QBPDFAnnotation>(pdfImprint), nullptr);
}

QPainterPath RZPDFAnnotationPolygon::verticesPath(const QList<QPointF> &vertices, QPointF offset, bool closed)
{
    QPainterPath path;
    for (qsizetype i = 0; i < vertices.size(); ++i) {
        if (i == 0)
            path.moveTo(vertices[i] + offset);
        else
            path.lineTo(vertices[i] + offset);
    }
    if (closed && !vertices.isEmpty())
        path.closeSubpath();
    return path;
}

QPainterPath RZPDFAnnotationPolygon::bezierPath() const
{
    const auto polygon = std::dynamic_pointer_cast<QBPDFAnnotationPolygon>(pdfAnnotation());
    return polygon ? verticesPath(polygon->polygon(), imprintPointFromPDF(QPointF(0, 0)), polygon->closePath())
                   : QPainterPath();
}
