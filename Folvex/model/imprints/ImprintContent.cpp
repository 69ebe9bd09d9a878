/*
 * Keeps the one-page PDF in an object's engine imprint in step with the object's shape, and
 * records it for drawing. A change of shape asks for a rendering through rerender; install takes
 * the resulting bytes, swaps the document, writes dictionary, size and location, then publishes a
 * snapshot and reports the old area. Drawing paints nothing itself: it appends steps to an
 * RZImprintDrawing, each with a placement into the object's box. For an annotation, such a drawing
 * is rendered alone and stored as its N appearance. The last appearance bytes and their parsed
 * document are kept between draws.
 */
#include "model/imprints/ImprintContent.h"

#include "model/imprints/RZImageRep.h"
#include "model/imprints/RZImageRepHelpers.h"
#include "model/imprints/RZImprintDrawing.h"
#include "model/imprints/RZImprintPageLink.h"
#include "model/imprints/RZOnePagePDF.h"
#include "model/imprints/RZPDFImageRenderer.h"
#include "model/imprints/RZPDFImprint.h"
#include "platform/QBLogging.h"

#include <QBPDFKit/annotations/QBPDFAnnotation.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/document/QBPDFRenderingCopy.h>
#include <QBPDFKit/geometry/QBPDFGeometry.h>
#include <QBPDFKit/graphics/QBPDFGraphicsState.h>
#include <QBPDFKit/images/QBPDFImage.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectReal.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/page/QBPDFImprint.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace {

// The numbers are those of ImprintCapabilities: 14 is kMultiply, 17 is kDarken. Any other number,
// kCover (2) included, paints plainly over the page.
QPainter::CompositionMode compositionFor(int operation)
{
    switch (operation) {
    case 14:
        return QPainter::CompositionMode_Multiply;
    case 17:
        return QPainter::CompositionMode_Darken;
    default:
        return QPainter::CompositionMode_SourceOver;
    }
}

// Builds a transform step by step in the order a drawing context concatenates them: each step
// applies to points before the steps given earlier.
class Concatenation
{
public:
    // Qt maps row vectors, so in step * m_transform the new step works on a point first. Swapping
    // the factors would reverse the order in which the callers below list their steps.
    void then(const QTransform &step) { m_transform = step * m_transform; }
    const QTransform &transform() const { return m_transform; }

private:
    QTransform m_transform;
};

} // namespace

void ImprintContent::rerender()
{
    m_imprint.rerenderInRect(m_imprint.geometry().drawnBounds());
}

void ImprintContent::install(const QByteArray &data, const QRectF &frame)
{
    // Parsed before anything is touched: bytes that cannot be read leave content, dictionary and
    // placement as they were.
    const auto content = QBPDFDocument::initWithData(data);
    if (!content) {
        QBLogging::write(u"Could not render page object content again: "_s + m_imprint.description());
        return;
    }
    const auto engine = m_imprint.pdfImprint();
    engine->setDocument(content);
    // A plain picture keeps no turn in its points once the turn is in its content (held back
    // while rendering is, so a turn made during a drag reaches the content first).
    m_imprint.geometry().alignToBounds();
    engine->setDictionary(m_imprint.storedDictionary());
    engine->setSize(frame.size());
    const auto owner = m_imprint.pageLink();
    const auto offset = owner ? owner->imprintSpaceBox() : std::nullopt;
    // The frame is in imprint space and the engine location in page space, so the corner of the
    // page's box is added: a frame at (10, 20) on a page whose box starts at (5, 5) puts the
    // engine object at (15, 25).
    engine->setLocation(frame.topLeft() + (offset ? offset->topLeft() : QPointF()));
    // Fetched before publishSnapshot puts a new one in its place; its bounds tell the page which
    // area the object covered until now. Without an earlier snapshot the new frame is reported.
    const auto previous = m_imprint.snapshot();
    m_imprint.publishSnapshot();
    m_imprint.reportChange(previous ? previous->bounds : frame);
}

void ImprintContent::replace(const QByteArray &pdfData)
{
    if (const auto content = QBPDFDocument::initWithData(pdfData))
        m_imprint.pdfImprint()->setDocument(content);
}

bool ImprintContent::setImageData(const QByteArray &data, QString *error)
{
    const auto rep = RZImageRep::fromData(data, error);
    return rep && setImageRep(rep);
}

bool ImprintContent::setImageRep(const std::shared_ptr<const RZImageRep> &rep)
{
    const auto engine = m_imprint.pdfImprint();
    if (!engine)
        return false;
    const QRectF b = m_imprint.geometry().bounds();
    RZPDFImageRenderer renderer(b);
    renderer.setImageRep(rep, b.topLeft());
    // The PDF page covers the bounds themselves, which is why the picture's corner was given as
    // b.topLeft() and not as zero.
    replace(renderer.dataWithPDFInsideRect(b));
    engine->setDictionary({});
    rerender();
    return true;
}

std::shared_ptr<const RZImageRep> ImprintContent::imageRep() const
{
    const auto engine = m_imprint.pdfImprint();
    return engine ? RZImageRep::fromPDFDocument(engine->document()) : nullptr;
}

QByteArray ImprintContent::imageData() const
{
    const auto engine = m_imprint.pdfImprint();
    const auto document = engine ? engine->document() : nullptr;
    const auto data = document ? document->dataRepresentation() : nullptr;
    return data ? *data : QByteArray();
}

namespace {

// The content's one picture when it holds exactly one.
std::shared_ptr<QBPDFImage> singleImage(QBPDFPage &content)
{
    const auto images = content.images();
    return images.size() == 1 ? images.first() : nullptr;
}

double pixelsPerPoint(const std::shared_ptr<QBPDFImage> &single)
{
    if (!single || single->width() <= 0)
        return 1;
    // A quarter turn lays the image's rows across the page.
    const auto state = single->gstate();
    const bool quarterTurned = state && state->CTM().m11() == 0 && state->CTM().m22() == 0;
    // An image of 600 by 300 pixels shown 100 points wide gives 600 / 100 = 6. After a quarter
    // turn it is 50 points wide with its 300 rows across, and 300 / 50 gives 6 again.
    return (quarterTurned ? single->pixelHeight() : single->pixelWidth()) / single->width();
}

} // namespace

QSizeF ImprintContent::bitmapSize() const
{
    const auto engine = m_imprint.pdfImprint();
    const auto document = engine ? engine->document() : nullptr;
    const auto content = document ? document->pageAtIndex(0) : nullptr;
    if (!content)
        return {};
    return content->visibleArea().size() * pixelsPerPoint(singleImage(*content));
}

QImage ImprintContent::computeImageRep(double maximumPixels) const
{
    const auto reading = imageRepReading(maximumPixels);
    return reading ? reading() : QImage();
}

std::function<QImage()> ImprintContent::imageRepReading(double maximumPixels) const
{
    const auto engine = m_imprint.pdfImprint();
    const auto document = engine ? engine->document() : nullptr;
    const auto content = document ? document->pageAtIndex(0) : nullptr;
    // A copy of its own, gone after this one drawing: the document's shared copy would keep the
    // bitmap for as long as the picture lives, which adds up over a document's pictures.
    const std::shared_ptr<const QBPDFRenderingCopy> copy = document ? document->newRenderingCopy() : nullptr;
    if (!content || !copy)
        return {};
    const auto single = singleImage(*content);
    double scale = pixelsPerPoint(single);
    const QSizeF size = content->visibleArea().size();
    const double pixels = size.width() * size.height() * scale * scale;
    // Both sides shrink by the same factor, so the ratio of the areas needs its square root. 8192
    // by 4096 pixels are twice the default limit; scale is multiplied by about 0.707, which gives
    // about 5793 by 2896.
    if (pixels > maximumPixels)
        scale *= std::sqrt(maximumPixels / pixels);
    const quint32 number = quint32(content->pageIndex() + 1);
    const quint64 depth = single ? single->bitspercomponent() : 0;
    // Captures values and the rendering copy, neither this nor the document, which is what lets it
    // run on another thread after the object has changed.
    return [copy, number, scale, depth] {
        QImage image = copy->pageImage(number, 72 * scale);
        // An image of 1 bit a component is converted without a look at its pixels, one of 8 bits
        // only if isBitmapReally accepts the result. Without a single image the depth is 0 and the
        // rendering stays as it is.
        if (depth == 1 || (depth == 8 && RZImageRepHelpers::isBitmapReally(image)))
            image = RZImageRepHelpers::convertToBitmap(image, false);
        return image;
    };
}

void ImprintContent::draw(RZImprintDrawing &drawing, double alpha) const
{
    const auto engine = m_imprint.pdfImprint();
    const auto document = engine ? engine->document() : nullptr;
    const auto content = document ? document->pageAtIndex(0) : nullptr;
    if (!content)
        return;
    const QRectF box = content->mediaBox();
    const QRectF b = m_imprint.geometry().bounds();
    // Written as a negated test so that a NaN side is refused as well as a zero one; both sides
    // are divisors below.
    if (!(box.width() > 0 && box.height() > 0))
        return;
    Concatenation placement;
    // Read from the last step up: a point loses the box's corner, is scaled, then moved to the
    // bounds. With a box of 100 by 50 at (0, 0) and bounds of 200 by 100 at (10, 20), the far
    // corner (100, 50) becomes (200, 100) and then (210, 120).
    placement.then(QTransform::fromTranslate(b.x(), b.y()));
    placement.then(QTransform::fromScale(b.width() / box.width(), b.height() / box.height()));
    placement.then(QTransform::fromTranslate(-box.x(), -box.y()));
    drawing.addPDF(document, placement.transform(), alpha, compositionFor(m_imprint.capabilities().compositionOperation));
}

void ImprintContent::drawWithAppearanceData(RZImprintDrawing &drawing, const QByteArray &data) const
{
    if (data.isEmpty())
        return;
    // The bytes are remembered even if no document came of them, so unreadable ones are not parsed
    // again at each draw. They give an empty box, which has no placement, and nothing is recorded.
    if (data != m_appearanceData) {
        m_appearanceData = data;
        m_appearanceDocument = QBPDFDocument::initWithData(data);
    }
    const auto page = m_appearanceDocument ? m_appearanceDocument->pageAtIndex(0) : nullptr;
    const QRectF box = page ? page->mediaBox() : QRectF();
    if (const auto placement = appearancePlacement(box)) {
        drawing.addPDF(m_appearanceDocument, *placement, 1.0,
                       compositionFor(m_imprint.capabilities().compositionOperation));
    }
}

bool ImprintContent::drawAppearanceSteps(RZImprintDrawing &drawing, const QList<RZImprintDrawing::Step> &steps,
                                         const QRectF &box) const
{
    const auto placement = appearancePlacement(box);
    if (!placement || steps.isEmpty())
        return false;
    // Pens keep their shape only where the form is not stretched more one way than the other.
    const double xScale = std::hypot(placement->m11(), placement->m12());
    const double yScale = std::hypot(placement->m21(), placement->m22());
    const bool stroked = std::any_of(steps.cbegin(), steps.cend(), [](const auto &step) { return step.pen.style() != Qt::NoPen; });
    // Scales of 2 and 2.001 pass, being within a thousandth of each other; 2 and 2.1 do not. The
    // test stands before the first append, so a false answer leaves the drawing as it was. Steps
    // without a pen may be stretched freely.
    if (stroked && std::abs(xScale - yScale) > 1e-3 * std::max(xScale, yScale))
        return false;
    const QPainter::CompositionMode composition = compositionFor(m_imprint.capabilities().compositionOperation);
    for (RZImprintDrawing::Step step : steps) {
        step.path = placement->map(step.path);
        if (step.pen.style() != Qt::NoPen)
            step.pen.setWidthF(step.pen.widthF() * xScale);
        // A step with a mode of its own keeps it; plain ones take the object's mode.
        if (step.composition == QPainter::CompositionMode_SourceOver)
            step.composition = composition;
        drawing.steps.append(step);
    }
    return true;
}

std::optional<QTransform> ImprintContent::appearancePlacement(const QRectF &box) const
{
    if (!(box.width() > 0 && box.height() > 0))
        return std::nullopt;
    const QRectF b = m_imprint.geometry().appearanceBox();
    const auto engine = m_imprint.pdfImprint();
    const QTransform matrix = engine ? engine->matrix() : QTransform();
    const double theta = std::atan2(matrix.m12(), matrix.m11()) * 180 / std::numbers::pi;
    // Adding 360 brings the negative angles of atan2 into the range 0 to 359: -90 becomes 270.
    const int degrees = (int(theta) + 360) % 360;
    const bool quarterTurn = degrees == 90 || degrees == 270;
    Concatenation placement;
    placement.then(QTransform::fromTranslate(b.center().x(), b.center().y()));
    placement.then(QTransform().rotate(degrees));
    if (quarterTurn) {
        // After a quarter turn the form's width runs along the object's height, so the sides
        // change places: a form of 100 by 50 in a box of 50 by 100 is scaled by 100 / 100 and 50 /
        // 50, and keeps its shape.
        placement.then(QTransform::fromTranslate(-b.height() / 2, -b.width() / 2));
        placement.then(QTransform::fromScale(float(b.height() / box.width()), float(b.width() / box.height())));
    } else if (degrees % 90 == 0) {
        placement.then(QTransform::fromTranslate(-b.width() / 2, -b.height() / 2));
        placement.then(QTransform::fromScale(b.width() / box.width(), b.height() / box.height()));
    } else {
        // Any other turn: the turned box fitted into the object's box, keeping its proportions.
        const QRectF turned = QTransform().rotate(degrees).mapRect(box);
        // The smaller ratio keeps the turned form inside on both axes. A 100 by 100 form at 45
        // degrees needs about 141.4 each way, so in a box of 100 by 100 the scale is about 0.707.
        const double s = float(std::min(b.width() / turned.width(), b.height() / turned.height()));
        placement.then(QTransform::fromTranslate(-box.width() * s / 2, -box.height() * s / 2));
        placement.then(QTransform::fromScale(s, s));
    }
    placement.then(QTransform::fromTranslate(-box.x(), -box.y()));
    return placement.transform();
}

void ImprintContent::setupAppearance()
{
    const auto annotation = std::dynamic_pointer_cast<QBPDFAnnotation>(m_imprint.pdfImprint());
    RZImprintDrawing drawing;
    m_imprint.draw(drawing);
    const auto isPDF = [](const RZImprintDrawing::Step &s) { return s.pdf != nullptr; };
    // An appearance drawn as paths is taken as the renderer draws it.
    if (annotation && std::none_of(drawing.steps.cbegin(), drawing.steps.cend(), isPDF)) {
        drawing = {};
        // The annotation's present N appearance serves as the source instead; it is read here,
        // before installNormalAppearance replaces it.
        drawWithAppearanceData(drawing, annotation->pdfDataForAppearance(u"N"_s));
    }
    const auto step = std::find_if(drawing.steps.cbegin(), drawing.steps.cend(), isPDF);
    const QRectF b = m_imprint.geometry().bounds();
    if (!annotation || step == drawing.steps.cend() || b.isEmpty())
        return;
    // The object drawn alone on a page of its bounds.
    const auto source = step->pdf->pageAtIndex(0);
    const QRectF sourceBox = source->hasCropBox() ? source->cropBox() : source->mediaBox();
    RZPDFImageRenderer renderer(b);
    renderer.setImageRep(RZImageRep::fromPDFDocument(step->pdf), QPointF(0, 0));
    renderer.setImagedSize(sourceBox.size());
    // The picture starts at (0, 0) while the step's placement expects the page's own coordinates,
    // so the box's corner is added first: for a box at (10, 10) the picture's corner goes to (10,
    // 10) and from there through the placement.
    renderer.setTransform(QTransform::fromTranslate(sourceBox.x(), sourceBox.y()) * step->placement);
    const auto rendered = QBPDFDocument::initWithData(renderer.dataWithPDFInsideRect(b));
    const auto page = rendered ? rendered->pageAtIndex(0) : nullptr;
    if (!page)
        return;
    const QByteArray content = RZOnePagePDF::pageContent(*page);
    QBPDFDictionaryMap form;
    form.insert(u"BBox"_s, QBPDFObjectArrayFromRect(page->mediaBox()));
    if (const QBPDFObjectPtr resources = page->pageDictionary()->object(u"Resources"_s)) {
        QSet<quint32> copied;
        form.insert(u"Resources"_s, QBPDFAnnotation::copyResourcesFor(resources, nullptr, copied));
    }
    const ImprintStoredForm &stored = m_imprint.storedForm();
    // An object without a colour gets 0 here, which like 1 writes no CA entry; an alpha of 0.5
    // writes CA 0.5.
    const double alpha = stored.hasColor() ? stored.alphaValue() : 0;
    if (alpha != 1 && alpha != 0)
        form.insert(u"CA"_s, QBPDFMakeReal(alpha));
    installNormalAppearance(*annotation, form, content);
}

void ImprintContent::installNormalAppearance(QBPDFAnnotation &annotation, QBPDFDictionaryMap form,
                                             const QByteArray &content)
{
    form.insert(u"Type"_s, QBPDFMakeName(u"XObject"_s));
    form.insert(u"Subtype"_s, QBPDFMakeName(u"Form"_s));
    form.insert(u"Length"_s, QBPDFMakeInteger(content.size()));
    const auto stream = QBPDFMakeStream(form, content, {0, quint64(content.size())});
    const auto appearance = QBPDFMakeDictionary({{u"N"_s, QBPDFMakeReference(stream)}});
    // The dictionary's own entry follows, so that saving and drawing see the new appearance.
    QBPDFDictionaryMap entries = annotation.annotDict()->dictionaryValue();
    annotation.resetAppearance(entries);
    // Inserted after resetAppearance has had the entries, so that the new appearance is what
    // setDictionaryValue writes back.
    entries.insert(u"AP"_s, appearance);
    annotation.annotDict()->setDictionaryValue(entries);
    annotation.setAppearance(appearance);
}
