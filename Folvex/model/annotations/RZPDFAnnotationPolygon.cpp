/*
 * Draws a chain of stored vertices, closed or open, as an annotation. bezierPath takes the
 * vertices from the engine and moves them into imprint space; drawOwn lays the interior down
 * first, lets the base class add its own drawing over it, then applies the file's opacity to the
 * steps both have added.
 */
#include "model/annotations/RZPDFAnnotationPolygon.h"

#include "model/imprints/RZImprintDrawing.h"

#include <QBPDFKit/annotations/QBPDFAnnotationPolygon.h>

namespace {

const RZPDFAnnotationDrawn::Family kPolygonFamily{RZPDFAnnotationDrawn::Coupling::none, false, true, false};

} // namespace

RZPDFAnnotationPolygon::RZPDFAnnotationPolygon(const std::shared_ptr<QBPDFAnnotation> &annotation,
                                               const std::shared_ptr<RZImprintPageLink> &page)
    : RZPDFAnnotationDrawn(annotation, page, kPolygonFamily)
{
    // Called here because virtual calls made during the base constructor would not yet reach this
    // class's overrides.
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

// No vertices give an empty path, and a single one gives a start point without a line. The closing
// segment back to the first vertex is added only when asked for.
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
    // The image of the PDF origin serves as the shift for every vertex: if (0, 0) maps to (-10,
    // -20), the vertex (110, 220) lands on (100, 200).
    return polygon ? verticesPath(polygon->polygon(), imprintPointFromPDF(QPointF(0, 0)), polygon->closePath())
                   : QPainterPath();
}

void RZPDFAnnotationPolygon::drawOwn(RZImprintDrawing &drawing) const
{
    // Remembers how many steps were there already, so the opacity below leaves them alone.
    const qsizetype before = drawing.steps.size();
    // A file's polygon shows its interior as every reader fills it.
    const auto polygon = std::dynamic_pointer_cast<QBPDFAnnotationPolygon>(pdfAnnotation());
    const auto interior = polygon && polygon->closePath() ? polygon->fillColor() : std::nullopt;
    const auto stroke = color();
    if (interior)
        drawing.addPath(bezierPath(), QBrush(interior->withAlpha(stroke ? stroke->alpha() : 1).toQColor()),
                        Qt::NoPen, 1.0, QPainter::CompositionMode_SourceOver);
    RZPDFAnnotationDrawn::drawOwn(drawing);
    // The engine keeps no opacity for polygons: the file's /CA applies to the drawing as a whole.
    const auto opacity = polygon ? storedOpacity(*polygon) : std::nullopt;
    // Replaces the alpha of each new step and does not multiply it. If two steps were there before
    // and two were added, only indexes 2 and 3 change.
    for (qsizetype index = before; opacity && index < drawing.steps.size(); ++index)
        drawing.steps[index].alpha = *opacity;
}
