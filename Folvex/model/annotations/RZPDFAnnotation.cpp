/*
 * Draws an annotation from its stored appearance and turns own drawings into one-page PDFs.
 * Drawing first tries to read the normal appearance as simple filled steps and otherwise hands its
 * data to the renderer; both ways end in finishAppearance, which reports whether anything was
 * added and prepares the steps for printing. In the other direction, steps are written as PDF
 * operators and placed on a page the size of the annotation's stored rectangle. The blend state's
 * name ties the two halves of that writing together: the operators use it and the page's resources
 * define it.
 */
#include "model/annotations/RZPDFAnnotation.h"

#include "model/annotations/RZNoteController.h"
#include "model/imprints/RZImprintDrawing.h"
#include "model/imprints/RZImprintPageLink.h"
#include "model/imprints/RZOnePagePDF.h"
#include "model/imprints/RZPDFAnnotationPopup.h"
#include "model/imprints/SimpleAppearance.h"

#include <QBPDFKit/annotations/NeededAppearance.h>
#include <QBPDFKit/annotations/QBPDFAnnotation.h>
#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include <QBPDFKit/graphics/QBPDFColor.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectReal.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The graphics state of the own drawings' steps that blend with the page.
const QByteArray kBlendState = QByteArrayLiteral("Blend");
// The graphics state that gives an own drawing the annotation's opacity.
const QByteArray kOpacityState = QByteArrayLiteral("Opacity");

// The name at the end of `path` inside `dictionary`, through dictionaries and streams.
QString nameAt(const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const QStringList &path)
{
    // A missing key, a value on the way that is neither dictionary nor stream, and a last value
    // that is not a name all give the empty string, so callers cannot tell them apart.
    QBPDFObjectPtr at = dictionary;
    for (const QString &key : path) {
        const auto container = std::dynamic_pointer_cast<QBPDFObject>(at);
        const auto type = container ? container->objectType() : QBPDFObjectTypeNull;
        if (type != QBPDFObjectTypeDictionary && type != QBPDFObjectTypeStream)
            return {};
        at = container->object(key);
    }
    return at && at->objectType() == QBPDFObjectTypeName ? at->stringValue() : QString();
}

QByteArray colorOperator(const QBPDFColor &color, bool stroking)
{
    static const char *const fillOperators[] = {" g\n", " rg\n", " k\n"};
    static const char *const strokeOperators[] = {" G\n", " RG\n", " K\n"};
    QByteArrayList components;
    for (const double component : color.components())
        components.append(RZOnePagePDF::number(component));
    // The model's number indexes both tables, so their order has to follow the colour model
    // enumeration: gray, RGB, CMYK. An RGB colour gives three numbers followed by rg for filling
    // or RG for stroking.
    const int model = int(color.model());
    return components.join(' ') + (stroking ? strokeOperators[model] : fillOperators[model]);
}

QByteArray point(QPointF p)
{
    return RZOnePagePDF::number(p.x()) + ' ' + RZOnePagePDF::number(p.y());
}

QByteArray pathOperators(const QPainterPath &path)
{
    QByteArray text;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        if (element.isMoveTo()) {
            text += point(element) + " m\n";
        } else if (element.isLineTo()) {
            text += point(element) + " l\n";
        } else if (element.isCurveTo() && i + 2 < path.elementCount()) {
            // Qt stores a cubic curve as three elements, the first control point and two data
            // elements. They become one c operator, and the index skips the two already used.
            text += point(element) + ' ' + point(path.elementAt(i + 1)) + ' ' + point(path.elementAt(i + 2)) + " c\n";
            i += 2;
        }
    }
    return text;
}

} // namespace

void RZPDFAnnotation::Geometry::resized()
{
    // The base class handles the new size first, so that the popup updates its rectangle from the
    // finished geometry.
    ImprintGeometry::resized();
    if (const auto popup = m_annotation.popup())
        popup->updateNoteRect();
}

RZPDFAnnotation::RZPDFAnnotation(const std::shared_ptr<QBPDFAnnotation> &annotation,
                                 const std::shared_ptr<RZImprintPageLink> &page)
    : RZPDFImprint(annotation, page)
{
    setGeometry(std::make_unique<Geometry>(*this));
    ImprintCapabilities &capabilities = capabilitiesToFill();
    capabilities.lockIsAnnotationFlag = true;
    // Without an annotation dictionary the capabilities keep their defaults. Both values are read
    // once here; a later change to the dictionary does not alter them by itself.
    if (annotation && annotation->annotDict()) {
        capabilities.compositionOperation = compositionOperationOf(annotation->annotDict());
        capabilities.canBeCachedForScreen = annotation->annotDict()->object(u"AP"_s) != nullptr;
    }
}

std::shared_ptr<QBPDFAnnotation> RZPDFAnnotation::pdfAnnotation() const
{
    return std::dynamic_pointer_cast<QBPDFAnnotation>(pdfImprint());
}

void RZPDFAnnotation::takeTurnedRecord(const QTransform &turn)
{
    RZPDFImprint::takeTurnedRecord(turn);
    if (const auto indicator = popup())
        indicator->updateNoteRect();
}

int RZPDFAnnotation::compositionOperationOf(const std::shared_ptr<QBPDFObjectDictionary> &annotation)
{
    // The blend mode inside the appearance wins over the annotation's own /BM, which is read only
    // when the first lookup finds no name. A Normal in the appearance therefore means kCover even
    // if the annotation says Multiply.
    QString mode = nameAt(annotation, {u"AP"_s, u"N"_s, u"Resources"_s, u"ExtGState"_s, u"R0"_s, u"BM"_s});
    if (mode.isEmpty())
        mode = nameAt(annotation, {u"BM"_s});
    if (mode == u"Darken")
        return ImprintCapabilities::kDarken;
    if (mode == u"Multiply")
        return ImprintCapabilities::kMultiply;
    return ImprintCapabilities::kCover;
}

std::optional<QString> RZPDFAnnotation::shownNoteText() const
{
    // An open window with no text gives an empty string, not nullopt, so displayStringRep shows
    // the emptied note instead of the stored contents.
    if (m_noteController && !m_noteController->isHidden())
        return m_noteController->noteText();
    return std::nullopt;
}

QString RZPDFAnnotation::displayStringRep() const
{
    if (const auto shown = shownNoteText())
        return *shown;
    const auto annotation = pdfAnnotation();
    return annotation ? annotation->contents() : QString();
}

void RZPDFAnnotation::draw(RZImprintDrawing &drawing) const
{
    drawNormalAppearance(drawing);
}

bool RZPDFAnnotation::drawNormalAppearance(RZImprintDrawing &drawing) const
{
    const auto annotation = pdfAnnotation();
    if (!annotation)
        return false;
    // The step count from before lets finishAppearance see whether this appearance added anything
    // to a drawing that may already hold steps.
    const qsizetype before = drawing.steps.size();
    // A stale stored look is not drawn: the engine gives the look made from the value.
    if (!qbpdf::NeededAppearance::storedLookStale(*annotation) && drawSimpleAppearance(drawing))
        return finishAppearance(drawing, before);
    return drawAppearance(drawing, annotation->pdfDataForAppearance(u"N"_s));
}

// Needs a non-null annotation, which drawNormalAppearance has checked. False means that the
// appearance is not simple enough and the caller should use the renderer.
bool RZPDFAnnotation::drawSimpleAppearance(RZImprintDrawing &drawing) const
{
    // A form of its own under /N that only fills; appearance states go to the renderer.
    const auto dictionary = pdfAnnotation()->annotDict();
    const auto appearances = dictionary ? dictionary->dictionaryFor(u"AP"_s) : nullptr;
    const QBPDFObjectPtr normal = appearances ? appearances->object(u"N"_s) : nullptr;
    const auto form = normal ? normal->asStream() : nullptr;
    const auto boxArray = form ? form->arrayFor(u"BBox"_s) : nullptr;
    if (!boxArray || boxArray->count() != 4)
        return false;
    double corners[4];
    for (qsizetype index = 0; index < 4; ++index) {
        const auto number = boxArray->object(index);
        corners[index] = number ? number->realValue() : 0;
    }
    // A PDF rectangle may name any two opposite corners, so [50 20 0 0] has to become the box from
    // (0, 0) to (50, 20).
    const QRectF box = QRectF(QPointF(corners[0], corners[1]), QPointF(corners[2], corners[3])).normalized();
    const auto data = form->decodedData();
    const auto steps = data ? SimpleAppearance::stepsOf(data->data(), form->dictionaryFor(u"Resources"_s), box)
                            : std::nullopt;
    // Strokes go to the renderer: thin lines drawn by the page's painter look lighter and wider
    // than the renderer's, which draws the page and other readers' annotations.
    const bool stroked = steps && std::any_of(steps->cbegin(), steps->cend(), [](const RZImprintDrawing::Step &step) {
        return step.pen.style() != Qt::NoPen;
    });
    // The order matters: the steps are tested before they are dereferenced, and the drawing is
    // touched only after strokes are ruled out.
    return steps && !stroked && content().drawAppearanceSteps(drawing, *steps, box);
}

bool RZPDFAnnotation::drawAppearance(RZImprintDrawing &drawing, const QByteArray &appearance) const
{
    const qsizetype before = drawing.steps.size();
    content().drawWithAppearanceData(drawing, appearance);
    return finishAppearance(drawing, before);
}

bool RZPDFAnnotation::finishAppearance(RZImprintDrawing &drawing, qsizetype before) const
{
    if (drawing.steps.size() == before)
        return false;
    // The appearance is drawn as it is: the opacity the annotation's /CA asks for is carried
    // by the appearance's own graphics states, and applying it again would draw it twice.
    addPrintVariant(drawing);
    return true;
}

void RZPDFAnnotation::putOpacityInside(QBPDFDictionaryMap &resources, QByteArray &content, double opacity)
{
    // Written as a negation so that NaN is turned away too. An opacity of 1 needs no state,
    // because content is opaque without one.
    if (!(opacity >= 0 && opacity < 1))
        return;
    const auto value = QBPDFMakeReal(opacity);
    const auto state = QBPDFMakeDictionary({{u"CA"_s, value}, {u"ca"_s, value}});
    resources.insert(u"ExtGState"_s, QBPDFMakeDictionary({{QString::fromLatin1(kOpacityState), state}}));
    // The operator has to come first to cover all the content. An opacity of 0.4 sets both CA, for
    // strokes, and ca, for fills, to 0.4.
    content = "/" + kOpacityState + " gs\n" + content;
}

std::optional<double> RZPDFAnnotation::storedOpacity(const QBPDFAnnotation &annotation)
{
    const auto dictionary = annotation.annotDict();
    const auto opacity = dictionary ? dictionary->numberFor(u"CA"_s) : std::nullopt;
    // No /CA gives nullopt, which stays distinct from a stored 1. Values out of range are clamped:
    // 1.5 becomes 1.
    return opacity ? std::optional(std::clamp(*opacity, 0.0, 1.0)) : std::nullopt;
}

void RZPDFAnnotation::addPrintVariant(RZImprintDrawing &drawing)
{
    const bool blends = std::any_of(drawing.steps.cbegin(), drawing.steps.cend(), [](const auto &step) {
        return step.composition != QPainter::CompositionMode_SourceOver;
    });
    if (!blends)
        return;
    // The screen steps keep their modes; only the copy changes, so a Darken step prints as
    // Multiply while plain steps stay as they are. Without a blending step printSteps is left
    // untouched.
    drawing.printSteps = drawing.steps;
    for (auto &step : drawing.printSteps) {
        if (step.composition != QPainter::CompositionMode_SourceOver)
            step.composition = QPainter::CompositionMode_Multiply;
    }
}

QByteArray RZPDFAnnotation::contentOfSteps(const QList<RZImprintDrawing::Step> &steps, QPointF offset)
{
    QByteArray own;
    // Each step is enclosed in q and Q, so its colour, line width, dash and blend state end with
    // it and do not leak into the next one.
    for (const RZImprintDrawing::Step &step : steps) {
        const bool filled = step.brush.style() != Qt::NoBrush;
        const bool stroked = step.pen.style() != Qt::NoPen;
        if (step.path.isEmpty() || (!filled && !stroked))
            continue;
        // Opaque colours: the annotation's /CA is applied to the whole (putOpacityInside).
        own += "q\n";
        // Any mode other than SourceOver uses the one blend state, which onePagePDFInStoredRect
        // defines as Multiply.
        if (step.composition != QPainter::CompositionMode_SourceOver)
            own += "/" + kBlendState + " gs\n";
        if (filled)
            own += colorOperator(QBPDFColor::fromQColor(step.brush.color()), false);
        if (stroked) {
            const double width = step.pen.widthF();
            own += colorOperator(QBPDFColor::fromQColor(step.pen.color()), true) + RZOnePagePDF::number(width) + " w\n";
            if (step.pen.style() == Qt::CustomDashLine) {
                QByteArrayList lengths;
                // Qt counts dash lengths in pen widths, PDF in user units: a pattern of 3, 2 on a
                // pen of width 2 is written as [6 4].
                for (const qreal length : step.pen.dashPattern())
                    lengths.append(RZOnePagePDF::number(length * width));
                own += '[' + lengths.join(' ') + "] 0 d\n";
            }
        }
        own += pathOperators(step.path.translated(offset));
        // The painting operator has to match the colours set above: B fills and strokes, f only
        // fills, S only strokes.
        own += filled && stroked ? "B\nQ\n" : filled ? "f\nQ\n" : "S\nQ\n";
    }
    return own;
}

QByteArray RZPDFAnnotation::onePagePDFOfDrawing(const RZImprintDrawing &drawing) const
{
    const auto link = pageLink();
    const auto box = link ? link->imprintSpaceBox() : std::nullopt;
    // The steps are shifted by the corner of the imprint space box before the stored rectangle's
    // position is subtracted; without a page link or box they are not shifted.
    return onePagePDFInStoredRect(contentOfSteps(drawing.steps, box ? box->topLeft() : QPointF()));
}

QByteArray RZPDFAnnotation::onePagePDFInStoredRect(const QByteArray &content) const
{
    const auto annotation = pdfAnnotation();
    const QRectF rect = annotation ? QRectF(annotation->location(), annotation->size()) : QRectF();
    // Nothing to paint, or a rectangle without width or height, gives an empty result instead of a
    // page without area.
    if (content.isEmpty() || rect.isEmpty())
        return {};
    // Moves the rectangle's corner to the page's origin: with a rectangle of 50 × 20 at (100,
    // 200), the point (110, 205) lands at (10, 5) on a 50 × 20 page. The matrix precedes the
    // content so that it applies to all of it.
    const QTransform toPage = QTransform::fromTranslate(-rect.x(), -rect.y());
    return RZOnePagePDF().finish(rect.size(), RZOnePagePDF::concatenation(toPage) + "\n" + content,
                                 "<< /ExtGState << /" + kBlendState + " << /BM /Multiply >> >> >>");
}
