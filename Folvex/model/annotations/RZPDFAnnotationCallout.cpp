/*
 * Keeps a callout's box and bent leader as control points in page-object space and mirrors them
 * into the engine annotation in the file's space. Dragging, moving a handle and fitting the text
 * each compute a new point list with CalloutLayout and hand it to setCalloutPoints; the geometry's
 * resized then writes the result to the engine. Loading runs the other way: the constructor reads
 * the engine's rectangle and leader and sets the points without side effects. Painting takes the
 * points from the geometry, and the colours, width and line ending from the engine.
 */
#include "model/annotations/RZPDFAnnotationCallout.h"

#include "model/annotations/CalloutLayout.h"
#include "model/annotations/RZPDFAnnotationDrawn.h"
#include "model/annotations/RZPDFAnnotationLine.h"
#include "model/imprints/RZImprintPageLink.h"

#include <QBPDFKit/annotations/QBPDFAnnotationCallout.h>

#include <QPainter>
#include <QTextDocument>

using namespace Qt::StringLiterals;

// The box and the leader: their bounds, their hit outline, and the engine following each change.
class RZPDFAnnotationCallout::Geometry : public ImprintGeometry
{
public:
    explicit Geometry(RZPDFAnnotationCallout &callout) : ImprintGeometry(callout), m_callout(callout) { }

    // storePlacement writes this rectangle as the annotation's bounds, so a change here also
    // changes what is stored, not just what is redrawn.
    QRectF drawnBounds() const override
    {
        const auto engine = m_callout.pdfCallout();
        return CalloutLayout::drawnBounds(m_callout.calloutPoints(), m_callout.strokeWidth(),
                                          engine && engine->isFromAdobe());
    }
    QPainterPath boundsPath() const override
    {
        return CalloutLayout::hitOutline(m_callout.calloutPoints(), m_callout.strokeWidth());
    }
    // Follows the hit outline, so it can differ from the drawnBounds that go into the engine.
    QRectF bounds() const override { return boundsPath().boundingRect(); }
    void resized() override
    {
        // While loading, the engine is the source of the points; storing then would overwrite its
        // rectangle and leader with values still being set up.
        if (!m_callout.beingInitialized())
            m_callout.storePlacement();
        ImprintGeometry::resized();
    }

private:
    RZPDFAnnotationCallout &m_callout;
};

RZPDFAnnotationCallout::RZPDFAnnotationCallout(const std::shared_ptr<QBPDFAnnotation> &annotation,
                                               const std::shared_ptr<RZImprintPageLink> &page)
    : RZPDFAnnotationFreeText(annotation, page)
{
    // The geometry must be in place first: it holds the points, and pointsOfRecord converts
    // through it. A base constructor cannot reach this class's pointsOfRecord, so the points are
    // set here.
    setGeometry(std::make_unique<Geometry>(*this));
    if (!pdfCallout())
        return;
    geometry().setControlPointsNoSideEffects(pointsOfRecord());
    publishSnapshot();
}

RZControlPoints RZPDFAnnotationCallout::pointsOfRecord() const
{
    const auto engine = pdfCallout();
    if (!engine)
        return RZPDFAnnotationFreeText::pointsOfRecord();
    // The page-object origin in the file's space. It is subtracted from every point read here, and
    // storePlacement adds it again.
    const QPointF origin = pdfPoint(QPointF(0, 0));
    const QRectF box = engine->textRect().translated(-origin);
    // The y axis points up, so y() is the bottom edge: a box at (10, 20) of 100 × 50 gives the
    // corners (10, 20), (10, 70), (110, 70) and (110, 20).
    const double left = box.x(), bottom = box.y(), right = box.x() + box.width(), top = box.y() + box.height();
    QList<QPointF> points = CalloutLayout::widened({{left, bottom}, {left, top}, {right, top}, {right, bottom}});
    const QList<QPointF> leader = engine->arrowPoints();
    if (leader.size() >= 2) {
        points[CalloutLayout::kStart] = leader.first() - origin;
        // A leader without a knee uses its start for both points, which leaves one straight
        // segment from there to the box.
        points[CalloutLayout::kKnee] = engine->kneePoint().value_or(leader.first()) - origin;
    }
    return RZControlPoints(points);
}

std::shared_ptr<RZPDFAnnotationCallout> RZPDFAnnotationCallout::imprintWith(
    const std::shared_ptr<QBPDFAnnotation> &annotation, const std::shared_ptr<RZImprintPageLink> &page)
{
    return std::shared_ptr<RZPDFAnnotationCallout>(new RZPDFAnnotationCallout(annotation, page));
}

std::shared_ptr<RZPDFAnnotationCallout> RZPDFAnnotationCallout::imprintWithString(
    const QString &text, const QString &title, const std::shared_ptr<RZImprintPageLink> &page)
{
    // The engine expects the rectangle in the file's space, so the new box is placed at the page's
    // origin offset rather than at (0, 0).
    const QPointF origin = ImprintGeometry::computeOriginOffsetWithPage(page.get(), QPointF(0, 0));
    const auto engine = QBPDFAnnotationCallout::annotationWithContents(
        text, QRectF(origin, kNewSize), title, page ? page->contentPage() : nullptr, QBPDFColor::whiteColor());
    return imprintWith(engine, page);
}

std::shared_ptr<RZPDFImprint> RZPDFAnnotationCallout::newInstance(const std::shared_ptr<QBPDFImprint> &pdfImprint) const
{
    return imprintWith(std::dynamic_pointer_cast<QBPDFAnnotation>(pdfImprint), nullptr);
}

// Null when the engine object is not a callout; callers check for it before reading.
std::shared_ptr<QBPDFAnnotationCallout> RZPDFAnnotationCallout::pdfCallout() const
{
    return std::dynamic_pointer_cast<QBPDFAnnotationCallout>(pdfImprint());
}

// Any count other than six goes through widened, since callers index the knee and the start
// directly.
QList<QPointF> RZPDFAnnotationCallout::calloutPoints() const
{
    const RZControlPoints &points = geometry().controlPoints();
    QList<QPointF> list;
    for (qsizetype i = 0; i < points.count(); ++i)
        list.append(points.at(i));
    return list.size() == CalloutLayout::kCount ? list : CalloutLayout::widened(list);
}

// Lists of any other length are ignored and leave the callout as it was.
void RZPDFAnnotationCallout::setCalloutPoints(const QList<QPointF> &points)
{
    if (points.size() != 4 && points.size() != CalloutLayout::kCount)
        return;
    geometry().setControlPoints(RZControlPoints(points.size() == 4 ? CalloutLayout::widened(points) : points));
}

void RZPDFAnnotationCallout::setCalloutOrigin(QPointF origin, QPointF corner)
{
    setCalloutPoints(CalloutLayout::fromDrag(origin, corner));
}

void RZPDFAnnotationCallout::createDefaultIfNeededWithLocation(QPointF location)
{
    if (CalloutLayout::needsDefaultLayout(calloutPoints()))
        setCalloutOrigin(location, location + CalloutLayout::kClickOffset);
}

void RZPDFAnnotationCallout::moveHandle(int index, QPointF to)
{
    setCalloutPoints(CalloutLayout::withPointMoved(calloutPoints(), index, to));
}

void RZPDFAnnotationCallout::dragEdge(int edge, QPointF to)
{
    setCalloutPoints(CalloutLayout::withEdgeMoved(calloutPoints(), edge, to));
}

// Adds the margins on both sides to the laid-out text. False means that nothing changed, either
// because there is no text or because the box already fits, and then nothing is written to the
// engine.
bool RZPDFAnnotationCallout::fitSizeBox()
{
    if (textStorage().isEmpty())
        return false;
    const QSizeF used = layoutText();
    const QSizeF needed(used.width() + 2 * kMarginWidth, used.height() + 2 * kMarginHeight);
    const QList<QPointF> fitted = CalloutLayout::fittedTo(calloutPoints(), needed);
    if (fitted == calloutPoints())
        return false;
    setCalloutPoints(fitted);
    return true;
}

// Without a callout engine the width is 1. NaN, infinite, zero and negative widths become 0, for
// which paintBehindText draws no leader.
double RZPDFAnnotationCallout::strokeWidth() const
{
    const auto engine = pdfCallout();
    const double width = engine ? engine->strokeWidth() : 1;
    return std::isfinite(width) && width > 0 ? width : 0;
}

QPointF RZPDFAnnotationCallout::pdfPoint(QPointF point) const
{
    return geometry().computeOriginOffsetWith(point);
}

void RZPDFAnnotationCallout::storePlacement()
{
    const auto engine = pdfCallout();
    if (!engine)
        return;
    const QList<QPointF> points = calloutPoints();
    // With an origin of (12, 30), a knee at (50, 40) is stored as (62, 70), and pointsOfRecord
    // turns it back into (50, 40).
    const QPointF origin = pdfPoint(QPointF(0, 0));
    engine->setBounds(geometry().drawnBounds().translated(origin), CalloutLayout::textRect(points).translated(origin),
                      points[CalloutLayout::kKnee] + origin, points[CalloutLayout::kStart] + origin);
}

QRectF RZPDFAnnotationCallout::textFrameRect() const
{
    return CalloutLayout::textRect(calloutPoints());
}

void RZPDFAnnotationCallout::paintBehindText(QPainter &painter) const
{
    // The base paints first, so the leader lies above whatever it puts behind the text.
    RZPDFAnnotationFreeText::paintBehindText(painter);
    const auto engine = pdfCallout();
    const double width = strokeWidth();
    const auto stroke = engine ? engine->borderColor() : std::nullopt;
    if (!engine || !(width > 0) || !stroke)
        return;
    const QList<QPointF> points = calloutPoints();
    const QPointF knee = points[CalloutLayout::kKnee];
    RZPDFAnnotationLine::Paths leader = RZPDFAnnotationLine::pathsFrom(points[CalloutLayout::kStart], knee, width,
                                                                       engine->lineEnding(), u"None"_s);
    // The second segment starts with its own moveTo, so it does not depend on where the path from
    // pathsFrom ended.
    leader.stroked.moveTo(knee);
    leader.stroked.lineTo(CalloutLayout::leaderEnd(CalloutLayout::textRect(points), knee));
    painter.save();
    // The painter works in the text's layout space while the points are in page-object space; the
    // inverse transform lets them be drawn as they are.
    painter.setTransform(layoutToImprint().inverted(), true);
    painter.setPen(RZPDFAnnotationDrawn::pagePen(*stroke, width, engine->strokePattern()));
    const auto fill = engine->fillColor();
    painter.setBrush(fill ? QBrush(fill->toQColor()) : QBrush(Qt::NoBrush));
    painter.drawPath(leader.filled);
    // QPainter fills open paths as if they were closed, so the brush is removed before stroking;
    // otherwise a bent leader could be filled as a triangle.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(leader.stroked);
    painter.restore();
}
