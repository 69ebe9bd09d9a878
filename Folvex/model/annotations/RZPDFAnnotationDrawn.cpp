/*
 * Keeps colour, width and dash in step with the engine annotation and draws either the stored
 * normal appearance or the kind's own path. After loading, a setter changes the engine and then
 * calls engineEdited, which notes that the old appearance no longer counts and runs the geometry's
 * resized. The family row decides how the transparency of stroke and fill affect each other,
 * whether loading may move the stored points and whether saving writes a new appearance. While
 * loading, the setters leave the engine untouched.
 */
#include "model/annotations/RZPDFAnnotationDrawn.h"

#include "model/annotations/DrawnEngine.h"
#include "model/imprints/ImprintContent.h"
#include "model/imprints/RZImprintDrawing.h"
#include "model/imprints/RZImprintSnapshot.h"
#include "model/imprints/RZOnePagePDF.h"
#include "model/imprints/RZPDFStrokeRenderer.h"
#include "model/style/DashStyle.h"

#include <QBPDFKit/annotations/QBPDFAnnotation.h>
#include <QBPDFKit/geometry/QBPDFGeometry.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectReal.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Both ends are excluded: 0.5 passes to the other colour, but making one colour invisible (0) or
// opaque (1) leaves the other alone.
bool isPartlyTransparent(const QBPDFColor &color)
{
    return color.alpha() != 1 && color.alpha() != 0;
}


} // namespace

RZPDFAnnotationDrawn::RZPDFAnnotationDrawn(const std::shared_ptr<QBPDFAnnotation> &annotation,
                                           const std::shared_ptr<RZImprintPageLink> &page, const Family &family)
    : RZPDFAnnotation(annotation, page), m_family(family), m_engine(DrawnEngine::wrap(annotation))
{
    setGeometry(std::make_unique<Geometry>(*this));
    ImprintCapabilities &capabilities = capabilitiesToFill();
    capabilities.canBeCachedForScreen = family.cachedForScreen;
    // Its points are the annotation's own, never rounded to whole points.
    capabilities.isPlainImageObject = false;
}

// Defined here because DrawnEngine is only declared in the header, and the unique_ptr needs the
// complete type to delete it.
RZPDFAnnotationDrawn::~RZPDFAnnotationDrawn() = default;

// Writes the colour straight to the stored form, bypassing the coupling in setColor, so both
// colours keep the alpha the engine gave them. The snapshot comes last, when both are set.
void RZPDFAnnotationDrawn::finishLoading()
{
    setBeingInitialized(true);
    if (m_family.coupling != Coupling::none)
        m_fillColor = m_engine->fillColor();
    storedForm().setColor(m_engine->color());
    setBeingInitialized(false);
    publishSnapshot();
}

void RZPDFAnnotationDrawn::Geometry::resized()
{
    // Returns before the base class can act on the change, which leaves the points as stored.
    if (m_drawn.beingInitialized() && m_drawn.m_family.keepsPointsWhileLoading)
        return;
    RZPDFAnnotation::Geometry::resized();
    if (!m_drawn.beingInitialized())
        m_drawn.m_appearanceDropped = true;
}

QRectF RZPDFAnnotationDrawn::Geometry::appearanceBox() const
{
    // Moving between the two spaces is a pure shift, so the size carries over unchanged. An empty
    // stored rectangle falls back to the base's box.
    const QRectF stored = m_drawn.storedRect();
    if (stored.isEmpty())
        return RZPDFAnnotation::Geometry::appearanceBox();
    return QRectF(m_drawn.imprintPointFromPDF(stored.topLeft()), stored.size());
}

double RZPDFAnnotationDrawn::strokeWidthF() const
{
    const double width = m_engine->width();
    return std::isfinite(width) && width > 0 ? width : 0;
}

void RZPDFAnnotationDrawn::setStrokeWidthF(double width)
{
    if (beingInitialized())
        return;
    m_engine->setWidth(width);
    engineEdited();
}

QList<double> RZPDFAnnotationDrawn::patternArray() const
{
    const QList<double> dash = m_engine->dash();
    return dash.size() > 1 ? dash : QList<double>();
}

void RZPDFAnnotationDrawn::setPatternArray(const QList<double> &pattern)
{
    if (beingInitialized())
        return;
    m_engine->setDash(pattern);
    engineEdited();
}

void RZPDFAnnotationDrawn::setColor(const std::optional<QBPDFColor> &color)
{
    setColorCoupled(color);
    if (!beingInitialized())
        engineEdited();
}

// Does not call engineEdited, because setFillColorCoupled also comes through here; the public
// setters call it once at the end.
void RZPDFAnnotationDrawn::setColorCoupled(std::optional<QBPDFColor> color)
{
    if (m_family.coupling == Coupling::partialAlphaPasses && color && m_fillColor && isPartlyTransparent(*color))
        m_fillColor = m_fillColor->withAlpha(color->alpha());
    // Both colours end with the same alpha. With a fill at 0.4, an opaque stroke becomes 0.4 and
    // the fill stays; a stroke at 0.7 keeps its alpha and the fill becomes 0.7.
    if (m_family.coupling == Coupling::opaqueTakesOther && color && m_fillColor) {
        if (color->alpha() == 1)
            color = color->withAlpha(m_fillColor->alpha());
        m_fillColor = m_fillColor->withAlpha(color->alpha());
    }
    storedForm().setColor(color);
    if (!beingInitialized())
        m_engine->setColor(color);
}

void RZPDFAnnotationDrawn::setFillColor(const std::optional<QBPDFColor> &color)
{
    if (m_family.coupling == Coupling::none)
        return;
    setFillColorCoupled(color);
    if (!beingInitialized())
        engineEdited();
}

void RZPDFAnnotationDrawn::setFillColorCoupled(std::optional<QBPDFColor> color)
{
    const auto stroke = storedForm().color();
    // The mirror case: an opaque fill beside a stroke at 0.4 becomes 0.4, while a fill at 0.7
    // brings the stroke to 0.7.
    if (m_family.coupling == Coupling::opaqueTakesOther && color && stroke) {
        if (color->alpha() == 1)
            color = color->withAlpha(stroke->alpha());
        // Only the shown stroke takes the alpha: the engine writes one /CA for both.
        if (stroke->alpha() != color->alpha())
            storedForm().setColor(stroke->withAlpha(color->alpha()));
    }
    // Set before the stroke is updated: setColorCoupled passes the alpha back to m_fillColor,
    // which must already be the new fill so that this changes nothing.
    m_fillColor = color;
    if (m_family.coupling == Coupling::partialAlphaPasses && color && stroke && isPartlyTransparent(*color))
        setColorCoupled(stroke->withAlpha(color->alpha()));
    if (!beingInitialized())
        m_engine->setFillColor(color);
}

void RZPDFAnnotationDrawn::engineEdited()
{
    m_appearanceDropped = true;
    // The drawn bounds may follow the width: the engine rectangle goes with them.
    geometry().resized();
}

// Only tells whether an /AP dictionary with an /N entry exists. Such an entry may still draw
// nothing, so draw also checks the result of drawNormalAppearance.
bool RZPDFAnnotationDrawn::hasNormalAppearance() const
{
    const auto annotation = pdfAnnotation();
    const auto dictionary = annotation ? annotation->annotDict() : nullptr;
    const auto appearances = dictionary ? dictionary->object(u"AP"_s) : nullptr;
    const auto resolved = appearances ? appearances->asDictionary() : nullptr;
    return resolved && resolved->object(u"N"_s);
}

QPointF RZPDFAnnotationDrawn::imprintPointFromPDF(QPointF point) const
{
    return point - geometry().computeOriginOffsetWith(QPointF(0, 0));
}

QPointF RZPDFAnnotationDrawn::pdfPointFromImprint(QPointF point) const
{
    return point + geometry().computeOriginOffsetWith(QPointF(0, 0));
}

void RZPDFAnnotationDrawn::draw(RZImprintDrawing &drawing) const
{
    const auto annotation = pdfAnnotation();
    if (annotation && hasNormalAppearance() && drawNormalAppearance(drawing))
        return;
    drawOwn(drawing);
}

QPen RZPDFAnnotationDrawn::pagePen(const QBPDFColor &color, double width, const QList<double> &pattern)
{
    QPen pen(color.toQColor(), width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    // Qt counts dash lengths in pen widths, so the pattern is set on a pen that already has its
    // width: a dash of 6 units at width 2 is 3 in the pen.
    DashStyle::setLinePatternFromArray(pen, RZPDFStrokeRenderer::usableDash(pattern));
    return pen;
}

QPen RZPDFAnnotationDrawn::strokePen() const
{
    const double width = strokeWidthF();
    const auto stroke = color();
    if (!(width > 0) || !stroke)
        return Qt::NoPen;
    return pagePen(*stroke, width, patternArray());
}

void RZPDFAnnotationDrawn::drawOwn(RZImprintDrawing &drawing) const
{
    const QPen pen = strokePen();
    const bool filled = m_family.coupling != Coupling::none && m_fillColor;
    // With neither stroke nor fill no step is recorded, so there is no content from which to write
    // an appearance.
    if (pen.style() == Qt::NoPen && !filled)
        return;
    drawing.addPath(bezierPath(), filled ? QBrush(m_fillColor->toQColor()) : QBrush(Qt::NoBrush), pen, 1.0,
                    QPainter::CompositionMode_SourceOver);
}

void RZPDFAnnotationDrawn::rerenderInRect(const QRectF &frame)
{
    if (renderingHeldBack())
        return;
    // Read before publishSnapshot replaces it: the page has to redraw the area the old drawing
    // covered. Without an earlier snapshot, `frame` stands in.
    const auto previous = snapshot();
    publishSnapshot();
    reportChange(previous ? previous->bounds : frame);
}

// The flag alone is not enough: an appearance still present is kept. One written here is found by
// the next save, which then writes nothing.
void RZPDFAnnotationDrawn::prepareToSave()
{
    if (m_family.appearanceAtSave && m_appearanceDropped && !hasNormalAppearance() && pdfAnnotation())
        writeAppearance();
}

QByteArray RZPDFAnnotationDrawn::ownAppearance() const
{
    RZImprintDrawing drawing;
    drawOwn(drawing);
    return contentOfSteps(drawing.steps, pdfPointFromImprint(QPointF(0, 0)));
}

QRectF RZPDFAnnotationDrawn::storedRect() const
{
    const auto annotation = pdfAnnotation();
    return annotation ? QRectF(annotation->location(), annotation->size()) : QRectF();
}

QByteArray RZPDFAnnotationDrawn::ownAppearanceData() const
{
    return onePagePDFInStoredRect(ownAppearance());
}

void RZPDFAnnotationDrawn::writeAppearance()
{
    QByteArray own = ownAppearance();
    const QRectF rect = storedRect();
    if (own.isEmpty() || rect.isEmpty())
        return;
    QBPDFDictionaryMap resources;
    // Changes both the content and the resources, so it has to run before the form dictionary is
    // built from them. A missing /CA counts as fully opaque.
    putOpacityInside(resources, own, storedOpacity(*pdfAnnotation()).value_or(1.0));
    // The box is in the file's space, as is the content from ownAppearance, so the two agree
    // without a matrix.
    QBPDFDictionaryMap form{{u"BBox"_s, QBPDFObjectArrayFromRect(rect)}};
    if (!resources.isEmpty())
        form.insert(u"Resources"_s, QBPDFMakeDictionary(resources));
    ImprintContent::installNormalAppearance(*pdfAnnotation(), form, own);
}
