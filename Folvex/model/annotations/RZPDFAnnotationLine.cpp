/*
 * Draws and edits a straight line with an ending at each end. The engine annotation keeps the end
 * points, and the geometry's two control points mirror them: loading copies them in without side
 * effects, and an edit passes through Geometry::resized, which stores them back before the base
 * class reacts. Bounds, selection outline and drawing are worked out from the control points,
 * while the endings are read from the engine when needed.
 */
#include "model/annotations/RZPDFAnnotationLine.h"

#include "model/imprints/RZBezierShapes.h"
#include "model/imprints/RZGraphicsUtil.h"
#include "model/imprints/RZImprintDrawing.h"
#include "model/imprints/RZImprintPageLink.h"

#include <QBPDFKit/annotations/QBPDFAnnotationLine.h>

using namespace Qt::StringLiterals;

namespace {

// An edited line is saved with an appearance of its own, so that every reader draws its dash and endings.
const RZPDFAnnotationDrawn::Family kLineFamily{RZPDFAnnotationDrawn::Coupling::opaqueTakesOther, false, false, true};

// Null for a null annotation or one of another type, so callers test the result before using it.
std::shared_ptr<QBPDFAnnotationLine> engineLine(const std::shared_ptr<QBPDFAnnotation> &annotation)
{
    return std::dynamic_pointer_cast<QBPDFAnnotationLine>(annotation);
}

} // namespace

// The segment's box widened for its endings; selected by an outline around the segment; an
// edit of the points writes them into /L first.
class RZPDFAnnotationLine::Geometry : public RZPDFAnnotationDrawn::Geometry
{
public:
    explicit Geometry(RZPDFAnnotationLine &line) : RZPDFAnnotationDrawn::Geometry(line), m_line(line) { }

    QRectF drawnBounds() const override
    {
        return drawnBoundsOf(m_line.pointAt(0), m_line.pointAt(1), m_line.strokeWidthF());
    }
    QPainterPath boundsPath() const override
    {
        // A thin line gets a fixed reach so that it can still be hit: width 3 gives 2, while width
        // 10 gives 5, the edge of its own stroke.
        return RZBezierShapes::bezierPathSelectingLine(m_line.pointAt(0), m_line.pointAt(1),
                                                       hitStretch(m_line.strokeWidthF()))
            .painterPath();
    }
    void resized() override
    {
        // While loading, the points come from the record itself, so they are not written back to
        // it.
        if (!m_line.beingInitialized())
            m_line.storeEndPoints();
        RZPDFAnnotationDrawn::Geometry::resized();
    }

private:
    // The line owns this geometry, so the reference stays valid for the geometry's life.
    RZPDFAnnotationLine &m_line;
};

RZPDFAnnotationLine::RZPDFAnnotationLine(const std::shared_ptr<QBPDFAnnotation> &annotation,
                                         const std::shared_ptr<RZImprintPageLink> &page)
    : RZPDFAnnotationDrawn(annotation, page, kLineFamily)
{
    // The base constructor cannot reach this class's overrides, so the rest is set up here in
    // order: the geometry first, since the points live in it, then the points, then
    // finishLoading().
    setGeometry(std::make_unique<Geometry>(*this));
    // Loading writes nothing back.
    geometry().setControlPointsNoSideEffects(pointsOfRecord());
    finishLoading();
}

RZControlPoints RZPDFAnnotationLine::pointsOfRecord() const
{
    const auto line = engineLine(pdfAnnotation());
    const auto [start, end] = line ? line->points() : std::pair<QPointF, QPointF>();
    return RZControlPoints(QList<QPointF>{imprintPointFromPDF(start), imprintPointFromPDF(end)});
}

std::shared_ptr<RZPDFAnnotationLine> RZPDFAnnotationLine::imprintWith(const std::shared_ptr<QBPDFAnnotation> &annotation,
                                                                      const std::shared_ptr<RZImprintPageLink> &page)
{
    return std::shared_ptr<RZPDFAnnotationLine>(new RZPDFAnnotationLine(annotation, page));
}

std::shared_ptr<RZPDFAnnotationLine> RZPDFAnnotationLine::markupWithRect(const QRectF &rect,
                                                                        const std::shared_ptr<RZImprintPageLink> &page)
{
    const QPointF origin = ImprintGeometry::computeOriginOffsetWithPage(page.get(), rect.topLeft());
    const auto engine = QBPDFAnnotationLine::annotationWithContents(QString(), QRectF(origin, rect.size()), QString(),
                                                                    page ? page->contentPage() : nullptr, std::nullopt);
    // PDF viewers leave an annotation without the Print flag off the paper.
    engine->setFlagPrint(true);
    return imprintWith(engine, page);
}

std::shared_ptr<RZPDFImprint> RZPDFAnnotationLine::newInstance(const std::shared_ptr<QBPDFImprint> &pdfImprint) const
{
    return imprintWith(std::dynamic_pointer_cast<QBPDFAnnotation>(pdfImprint), nullptr);
}

QRectF RZPDFAnnotationLine::drawnBoundsOf(QPointF start, QPointF end, double width)
{
    // Width 2 gives 19 on each side, so a segment from (10, 10) to (50, 10) has bounds from (-9,
    // -9) to (69, 29). Normalizing comes first because the end may lie left of or above the start,
    // and widening a negative size would shrink it.
    const double room = 9 * width + 1;
    return QRectF(start, end).normalized().adjusted(-room, -room, room, room);
}

RZPDFAnnotationLine::Paths RZPDFAnnotationLine::pathsFrom(QPointF start, QPointF end, double width,
                                                          const QString &startEnding, const QString &endEnding)
{
    Paths paths;
    paths.stroked.moveTo(start);
    paths.stroked.lineTo(end);
    const double lump = width * kEndingScale;
    RZGraphicsUtil::drawLineEnd(startEnding, paths.filled, lump, kEndingScale, start, end, paths.stroked);
    // The same call with the points swapped: an ending sits at the first point given and takes its
    // direction from the other. Open endings join the segment in `stroked`, closed ones go to
    // `filled`.
    RZGraphicsUtil::drawLineEnd(endEnding, paths.filled, lump, kEndingScale, end, start, paths.stroked);
    return paths;
}

QPointF RZPDFAnnotationLine::pointAt(qsizetype index) const
{
    const RZControlPoints &points = geometry().controlPoints();
    // An index past the stored points gives the origin instead of reading beyond the list.
    return index < points.count() ? points.at(index) : QPointF(0, 0);
}

QPainterPath RZPDFAnnotationLine::bezierPath() const
{
    QPainterPath path(pointAt(0));
    path.lineTo(pointAt(1));
    return path;
}

void RZPDFAnnotationLine::storeEndPoints()
{
    // The reverse of the conversion in pointsOfRecord(); the two must stay in step, or the line
    // would shift between an edit and the next load.
    if (const auto line = engineLine(pdfAnnotation()))
        line->setPoints(pdfPointFromImprint(pointAt(0)), pdfPointFromImprint(pointAt(1)));
}

void RZPDFAnnotationLine::setLineControlPointsOrigin(QPointF start, QPointF end)
{
    // Unlike the call in the constructor, this one has the side effects of an edit.
    geometry().setControlPoints(RZControlPoints(QList<QPointF>{start, end}));
}

QStringList RZPDFAnnotationLine::strokeEndpoints() const
{
    const auto line = engineLine(pdfAnnotation());
    // Two entries even without an engine line, one for the start and one for the end.
    return line ? line->lineEndings() : QStringList{u"None"_s, u"None"_s};
}

void RZPDFAnnotationLine::setStrokeEndpoints(const QStringList &endings)
{
    const auto line = engineLine(pdfAnnotation());
    if (beingInitialized() || !line)
        return;
    line->setLineEndings(endings);
    engineEdited();
}

void RZPDFAnnotationLine::drawOwn(RZImprintDrawing &drawing) const
{
    const QPen pen = strokePen();
    if (pen.style() == Qt::NoPen)
        return;
    const QStringList endings = strokeEndpoints();
    // value() gives an empty string for an entry that is not there, so a short list is no error.
    const Paths paths = pathsFrom(pointAt(0), pointAt(1), strokeWidthF(), endings.value(0), endings.value(1));
    // Closed endings keep a solid outline even when the segment is dashed.
    QPen solid = pen;
    solid.setStyle(Qt::SolidLine);
    if (!paths.filled.isEmpty()) {
        // Without an interior colour the closed endings are only outlined.
        const auto fill = fillColor();
        drawing.addPath(paths.filled, fill ? QBrush(fill->toQColor()) : QBrush(Qt::NoBrush), solid, 1.0,
                        QPainter::CompositionMode_SourceOver);
    }
    // Drawn last, so the segment and the open endings lie above the filled ones.
    drawing.addPath(paths.stroked, Qt::NoBrush, pen, 1.0, QPainter::CompositionMode_SourceOver);
}
