/*
 * Builds text markup from stored quadrilaterals of four corners each. Drawing first tries the
 * stored appearance; failing that, drawSubtype takes the corners from quadPoints, turns them into
 * a path with markupPath and adds it with one set of paint settings for the screen and another for
 * print. The same route yields the annotation's own appearance data, so both look alike. For
 * lists, coveredText reads the page text and listTextWith joins it to the comment, two steps that
 * a caller may run apart.
 */
#include "model/annotations/RZPDFAnnotationMarkup.h"

#include "model/annotations/RZNoteController.h"
#include "model/imprints/RZBezierPath.h"
#include "model/imprints/RZBezierShapes.h"
#include "model/imprints/RZImprintDrawing.h"
#include "model/imprints/RZImprintPageLink.h"

#include <QBPDFKit/annotations/QBPDFAnnotationMarkup.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>


using namespace Qt::StringLiterals;

// Bounds are those of the quadrilaterals; what is drawn also covers the appearance's box.
class RZPDFAnnotationMarkup::Geometry : public RZPDFAnnotation::Geometry
{
public:
    // Holds a plain reference to the markup that owns it through setGeometry, so it must not
    // outlive that markup.
    explicit Geometry(RZPDFAnnotationMarkup &markup) : RZPDFAnnotation::Geometry(markup), m_markup(markup) { }

    QRectF bounds() const override { return m_markup.quadBounds(); }
    QRectF drawnBounds() const override
    {
        const QRectF quads = m_markup.quadBounds();
        const QRectF own = RZPDFAnnotation::Geometry::drawnBounds();
        // Quadrilaterals without width or height count as empty, and then the base class's box
        // stands alone.
        return quads.isEmpty() ? own : quads.united(own);
    }

private:
    RZPDFAnnotationMarkup &m_markup;
};

RZPDFAnnotationMarkup::RZPDFAnnotationMarkup(const std::shared_ptr<QBPDFAnnotation> &annotation,
                                             const std::shared_ptr<RZImprintPageLink> &page)
    : RZPDFAnnotation(annotation, page)
{
    setGeometry(std::make_unique<Geometry>(*this));
    ImprintCapabilities &capabilities = capabilitiesToFill();
    capabilities.canResize = false;
    capabilities.canBeCachedForScreen = false;
    capabilities.compositionOperation = ImprintCapabilities::kDarken;
    // Comes after the geometry and the capabilities are set, so that what is published reflects
    // them.
    publishSnapshot();
}

std::shared_ptr<RZPDFAnnotationMarkup> RZPDFAnnotationMarkup::imprintWith(const std::shared_ptr<QBPDFAnnotation> &annotation,
                                                                          const std::shared_ptr<RZImprintPageLink> &page)
{
    // The constructor is private, which std::make_shared could not reach, hence the plain new.
    return std::shared_ptr<RZPDFAnnotationMarkup>(new RZPDFAnnotationMarkup(annotation, page));
}

std::shared_ptr<RZPDFImprint> RZPDFAnnotationMarkup::newInstance(const std::shared_ptr<QBPDFImprint> &pdfImprint) const
{
    // The copy starts without a page. While it has no page link, quadPoints returns the stored
    // coordinates unshifted.
    return imprintWith(std::dynamic_pointer_cast<QBPDFAnnotation>(pdfImprint), nullptr);
}

QList<QPointF> RZPDFAnnotationMarkup::storedQuadPoints(const std::shared_ptr<QBPDFObjectDictionary> &annotation)
{
    const auto array = annotation ? annotation->arrayFor(u"QuadPoints"_s) : nullptr;
    const qsizetype count = array ? array->count() : 0;
    // One quadrilateral takes eight numbers. A count of 16 gives eight points, while 12 gives none
    // at all: the first, complete quadrilateral is not kept, because the grouping of a broken
    // array cannot be relied on.
    if (count == 0 || count % 8 != 0)
        return {};
    QList<QPointF> points;
    points.reserve(count / 2);
    for (qsizetype i = 0; i < count; i += 2) {
        const auto x = array->object(i);
        const auto y = array->object(i + 1);
        // A missing entry counts as 0 instead of being skipped, so the points after it keep their
        // places in the groups of four.
        points.append(QPointF(x ? x->realValue() : 0, y ? y->realValue() : 0));
    }
    return points;
}

// Shifts the stored points by the corner of the page box that has the smallest x and y. With a box
// starting at (10, 20), a stored (110, 220) becomes (100, 200). Without a page or a box the points
// stay as stored.
QList<QPointF> RZPDFAnnotationMarkup::quadPoints() const
{
    const auto annotation = pdfAnnotation();
    QList<QPointF> points = storedQuadPoints(annotation ? annotation->annotDict() : nullptr);
    const auto link = pageLink();
    const auto box = link ? link->imprintSpaceBox() : std::nullopt;
    if (box) {
        for (QPointF &point : points)
            point -= box->topLeft();
    }
    return points;
}

QRectF RZPDFAnnotationMarkup::quadBounds() const
{
    const QList<QPointF> points = quadPoints();
    if (points.isEmpty())
        return {};
    QPolygonF polygon(points);
    return polygon.boundingRect();
}

QPainterPath RZPDFAnnotationMarkup::markupPath(const QString &subtype, const QList<QPointF> &quadPoints)
{
    QPainterPath path;
    // Each quadrilateral adds its own subpath, so markup over several lines of text is not joined
    // up. One to three points left over at the end are ignored.
    for (qsizetype i = 0; i + 3 < quadPoints.size(); i += 4) {
        const QPointF ul = quadPoints[i], ur = quadPoints[i + 1], ll = quadPoints[i + 2], lr = quadPoints[i + 3];
        // For upright text with its foot at 100 and its top at 110, both ends lie at 110 - 0.8 *
        // 10 = 102.
        const QPointF underlineFrom(ll.x(), ur.y() - 0.8 * (ur.y() - ll.y()));
        const QPointF underlineTo(lr.x(), ul.y() - 0.8 * (ul.y() - lr.y()));
        if (subtype == u"Highlight") {
            // The corners go round the outline here. In their stored order the left and right
            // sides would be replaced by crossing diagonals.
            path.addPolygon(QPolygonF({ll, lr, ur, ul}));
            path.closeSubpath();
        } else if (subtype == u"Underline") {
            path.moveTo(underlineFrom);
            path.lineTo(underlineTo);
        } else if (subtype == u"StrikeOut") {
            path.moveTo(ll.x(), (ll.y() + ul.y()) / 2);
            path.lineTo(lr.x(), (lr.y() + ur.y()) / 2);
        } else if (subtype == u"Squiggly") {
            // Along the foot of the text, teeth a sixth of its height, as other readers draw it.
            const double depth = (ul.y() - ll.y()) / 6;
            RZBezierPath squiggle;
            // The wave starts one depth above the foot. With the foot at 100 and the top at 112,
            // depth is 2 and the squiggle runs from the left to the right edge at y = 102.
            squiggle.moveTo(QPointF(ul.x(), ll.y() + depth));
            RZBezierShapes::squiggleToPoint(squiggle, QPointF(ur.x(), ll.y() + depth), kSquiggleLength, depth);
            path.addPath(squiggle.painterPath());
        }
    }
    return path;
}

QString RZPDFAnnotationMarkup::listText(const QString &comment, const QString &coveredText)
{
    if (comment.isEmpty())
        return coveredText;
    if (coveredText.isEmpty())
        return QString();
    return comment + u"\n\n"_s + coveredText;
}

QString RZPDFAnnotationMarkup::displayStringRep() const
{
    // Reads the page text on the calling thread, unlike listTextWith, which takes text read
    // earlier.
    return listTextWith(coveredText());
}

QString RZPDFAnnotationMarkup::coveredText() const
{
    const auto markup = std::dynamic_pointer_cast<QBPDFAnnotationMarkup>(pdfAnnotation());
    // The engine is asked for text only when there is at least one whole quadrilateral to look
    // under.
    if (!markup || storedQuadPoints(markup->annotDict()).isEmpty())
        return QString();
    return markup->stringInsideQuadPoints().simplified();
}

QString RZPDFAnnotationMarkup::listTextWith(const QString &coveredText) const
{
    const auto annotation = pdfAnnotation();
    return annotation ? listText(annotation->contents(), coveredText) : QString();
}

QString RZPDFAnnotationMarkup::searchStringRep() const
{
    if (const auto controller = noteController())
        return controller->noteText();
    const auto annotation = pdfAnnotation();
    return annotation ? annotation->contents() : QString();
}

void RZPDFAnnotationMarkup::draw(RZImprintDrawing &drawing) const
{
    const auto annotation = pdfAnnotation();
    if (annotation && !drawNormalAppearance(drawing))
        drawSubtype(drawing);
}

// Calls drawSubtype and not draw, so an appearance already stored never becomes the source of the
// new one.
QByteArray RZPDFAnnotationMarkup::ownAppearanceData() const
{
    RZImprintDrawing drawing;
    drawSubtype(drawing);
    return onePagePDFOfDrawing(drawing);
}

void RZPDFAnnotationMarkup::drawSubtype(RZImprintDrawing &drawing) const
{
    const auto markup = std::dynamic_pointer_cast<QBPDFAnnotationMarkup>(pdfAnnotation());
    const QPainterPath path = markup ? markupPath(markup->subtype(), quadPoints()) : QPainterPath();
    // Also covers an annotation of another engine type, whose path is empty, so markup is not null
    // below. Nothing is added to the drawing in either case.
    if (path.isEmpty())
        return;
    const QColor color = markup->color().toQColor();
    const bool highlight = markup->subtype() == u"Highlight";
    const QBrush brush = highlight ? QBrush(color) : QBrush();
    const bool squiggle = markup->subtype() == u"Squiggly";
    QPen pen = highlight ? QPen(Qt::NoPen) : QPen(color, squiggle ? kSquiggleWidth : kLineWidth);
    // Highlights fill opaquely and darken on screen, and are translucent elsewhere.
    drawing.addPath(path, brush, pen, 1.0, QPainter::CompositionMode_Darken);
    // Copied after addPath, so last() is the step just added. The copy replaces whatever print
    // steps the drawing held, and only its last step gets the print settings; earlier steps print
    // as they show on screen.
    drawing.printSteps = drawing.steps;
    drawing.printSteps.last().composition = QPainter::CompositionMode_Multiply;
    if (highlight)
        drawing.printSteps.last().alpha = kHighlightAlphaOffScreen;
}
