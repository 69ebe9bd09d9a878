/*
 * Shows and edits a FreeText annotation as a text box, with the engine annotation as the store of
 * its text, font, colours and border. Construction copies the engine's text into a text storage,
 * and the setters write one value to the engine and then ask for a redraw. m_updated chooses the
 * path: while it is false, drawing and display text come from the record; the first redraw that is
 * not held back sets it. From then on the box is painted from its text storage, and prepareToSave
 * hands that text and its font back to the engine.
 */
#include "model/annotations/RZPDFAnnotationFreeText.h"

#include "model/annotations/RZPDFAnnotationDrawn.h"
#include "model/imprints/RZGraphicsUtil.h"
#include "model/imprints/RZImprintDrawing.h"
#include "model/imprints/RZImprintPageLink.h"

#include <QBPDFKit/annotations/QBPDFAnnotationFreeText.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QPolygonF>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The stored font when it is installed, else the text boxes' default font; a size of 0 (or
// none) takes the default size.
QFont fontFor(const QString &name, double size)
{
    QFont font = RZPDFTextImprint::newTextStorage()->defaultFont();
    // The font database needs a GUI application; without one the name is taken as it is.
    const bool canAsk = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
    // A family that is not installed leaves the default family in place, but the stored size below
    // is still applied to it.
    if (!name.isEmpty() && (!canAsk || QFontDatabase::hasFamily(name)))
        font.setFamily(name);
    // NaN already fails the comparison; the second test turns away infinity.
    if (size > 0 && std::isfinite(size))
        font.setPointSizeF(size);
    return font;
}

} // namespace

RZPDFAnnotationFreeText::RZPDFAnnotationFreeText(const std::shared_ptr<QBPDFAnnotation> &annotation,
                                                 const std::shared_ptr<RZImprintPageLink> &page)
    : RZPDFTextImprint(annotation, page)
{
    capabilitiesToFill().lockIsAnnotationFlag = true;
    readFromEngine();
}

std::shared_ptr<RZPDFAnnotationFreeText> RZPDFAnnotationFreeText::imprintWith(
    const std::shared_ptr<QBPDFAnnotation> &annotation, const std::shared_ptr<RZImprintPageLink> &page)
{
    // The constructor is protected, so std::make_shared could not call it.
    const auto box = std::shared_ptr<RZPDFAnnotationFreeText>(new RZPDFAnnotationFreeText(annotation, page));
    // Without an appearance of its own it is drawn from its text and font, as other readers
    // draw it, and saved with that drawing.
    const auto dictionary = annotation ? annotation->annotDict() : nullptr;
    if (dictionary && !dictionary->object(u"AP"_s))
        box->content().rerender();
    return box;
}

std::shared_ptr<RZPDFAnnotationFreeText> RZPDFAnnotationFreeText::imprintWithString(
    const QString &text, const QString &title, const std::shared_ptr<RZImprintPageLink> &page)
{
    const QPointF origin = ImprintGeometry::computeOriginOffsetWithPage(page.get(), QPointF(0, 0));
    const auto engine = QBPDFAnnotationFreeText::annotationWithContents(
        text, QRectF(origin, kNewSize), title, page ? page->contentPage() : nullptr, QBPDFColor::whiteColor());
    return imprintWith(engine, page);
}

std::shared_ptr<RZPDFImprint> RZPDFAnnotationFreeText::newInstance(const std::shared_ptr<QBPDFImprint> &pdfImprint) const
{
    auto copied = imprintWith(std::dynamic_pointer_cast<QBPDFAnnotation>(pdfImprint), nullptr);
    // A copy of an edited box must stay an edited box: with the flag false it could show the
    // record's old appearance, and prepareToSave would not write its text.
    copied->m_updated = m_updated;
    return copied;
}

std::shared_ptr<QBPDFAnnotationFreeText> RZPDFAnnotationFreeText::pdfAnnotation() const
{
    return std::dynamic_pointer_cast<QBPDFAnnotationFreeText>(pdfImprint());
}

void RZPDFAnnotationFreeText::readFromEngine()
{
    const auto engine = pdfAnnotation();
    if (!engine)
        return;
    // Until the flag is cleared below, the setters of this class return at once, so loading writes
    // nothing back through them. A return added in between would leave them without effect.
    setBeingInitialized(true);
    auto text = newTextStorage();
    text->setDefaultFont(fontFor(engine->fontName(), engine->fontSize()));
    QTextCursor cursor(text.get());
    QTextCharFormat format;
    // Only the colour goes into the character format. The font stays in the document's default
    // font, set just before, and prepareToSave falls back on that for whatever the characters
    // leave unset.
    format.setForeground(engine->textColor().toQColor());
    cursor.insertText(engine->contents(), format);
    replaceTextStorage(std::move(text));
    // The text is laid out in the box, as other readers lay it out.
    setWrap(true);
    setBeingInitialized(false);
    publishSnapshot();
}

// The margin counts twice, above and below the text: with a margin of 2, text 40 high needs 44,
// and a frame of exactly 44 still fits. A box that does not wrap, or whose text is taller, is
// sized by the base.
bool RZPDFAnnotationFreeText::fitSizeBox()
{
    // A box its text fits keeps its size: typing in it never shrinks it.
    if (wrap() && layoutText().height() + 2 * kMarginHeight <= textFrameRect().height())
        return false;
    return RZPDFTextImprint::fitSizeBox();
}

double RZPDFAnnotationFreeText::textBorderWidth(double strokeWidth, bool cloudy)
{
    // Written as a negation so that NaN gives 0 as well.
    if (!(strokeWidth > 0))
        return 0;
    // Adding 0.99 before rounding down rounds up, yet lets a tiny excess pass: 1.5 gives
    // floor(2.49) = 2, while 1.005 gives floor(1.995) = 1. With a cloudy border 1.5 comes to 2 + 8
    // = 10.
    const double whole = std::floor(strokeWidth + 0.99);
    return cloudy ? whole + kCloudBorderExtra : whole;
}

double RZPDFAnnotationFreeText::textBorderWidth() const
{
    const auto engine = pdfAnnotation();
    return engine ? textBorderWidth(engine->strokeWidth(), engine->cloud() != 0) : 0;
}

void RZPDFAnnotationFreeText::typeText(const QString &text)
{
    QTextCursor cursor(&textStorage());
    cursor.movePosition(QTextCursor::End);
    // Inserted text takes the format of the character before it, so in a box that has text the
    // typing goes on in the same colour and font.
    cursor.insertText(text);
    content().rerender();
}

std::optional<QBPDFColor> RZPDFAnnotationFreeText::color() const
{
    const auto engine = pdfAnnotation();
    return engine ? engine->borderColor() : std::nullopt;
}

void RZPDFAnnotationFreeText::setColor(const std::optional<QBPDFColor> &color)
{
    const auto engine = pdfAnnotation();
    // No colour is ignored here, so this cannot remove a border; setFillColor, in contrast, takes
    // none as "no fill".
    if (beingInitialized() || !engine || !color)
        return;
    engine->setBorderColor(color);
    content().rerender();
}

std::optional<QBPDFColor> RZPDFAnnotationFreeText::fillColor() const
{
    const auto engine = pdfAnnotation();
    return engine ? engine->fillColor() : std::nullopt;
}

void RZPDFAnnotationFreeText::setFillColor(const std::optional<QBPDFColor> &color)
{
    const auto engine = pdfAnnotation();
    if (beingInitialized() || !engine)
        return;
    engine->setFillColor(color);
    // The annotation's alpha follows the fill: a fill with alpha 0.5 sets 0.5, and removing the
    // fill goes back to 1.0.
    engine->setAlpha(color ? color->alpha() : 1.0);
    content().rerender();
}

double RZPDFAnnotationFreeText::strokeWidthF() const
{
    const auto engine = pdfAnnotation();
    const double width = engine ? engine->strokeWidth() : 0;
    // A negative, infinite or NaN width reads as 0, which paintBehindText takes as no border.
    return std::isfinite(width) && width > 0 ? width : 0;
}

void RZPDFAnnotationFreeText::setStrokeWidthF(double width)
{
    const auto engine = pdfAnnotation();
    if (beingInitialized() || !engine)
        return;
    engine->setStrokeWidth(width);
    content().rerender();
}

void RZPDFAnnotationFreeText::setPatternArray(const QList<double> &pattern)
{
    const auto engine = pdfAnnotation();
    if (beingInitialized() || !engine)
        return;
    engine->setStrokePattern(pattern);
    content().rerender();
}

void RZPDFAnnotationFreeText::paintBehindText(QPainter &painter) const
{
    const auto engine = pdfAnnotation();
    const RZControlPoints &points = geometry().controlPoints();
    if (!engine || points.count() < 4)
        return;
    // The box in the text's own frame, where the painter draws.
    const QTransform toText = layoutToImprint().inverted();
    QPolygonF corners;
    for (qsizetype i = 0; i < 4; ++i)
        corners << toText.map(points.at(i));
    // Mapped back, the corners of a turned box stand upright again, so their bounding rectangle is
    // the box itself, whatever order the corners come in.
    const QRectF box = corners.boundingRect();
    const double width = strokeWidthF();
    const auto border = engine->borderColor();
    const bool stroked = width > 0 && border;
    // A pen paints half its width on each side of the path. At a width of 4 the outline lies 2
    // inside, so the stroke's outer edge meets the box; without a stroke the fill reaches the
    // edge.
    const double inset = stroked ? width / 2 : 0;
    // A cloudy border's bulges reach the box's edge; a plain one lies inside it.
    QPainterPath outline;
    if (engine->cloud() != 0)
        outline = RZGraphicsUtil::cloudOutline(box.adjusted(inset, inset, -inset, -inset), kCloudBorderExtra / 2);
    // Serves a plain border and also a cloud for which cloudOutline gave an empty path.
    if (outline.isEmpty())
        outline.addRect(box.adjusted(inset, inset, -inset, -inset));
    painter.save();
    // The fill shows also in a box with neither text nor border.
    if (const auto fill = engine->fillColor())
        painter.fillPath(outline, fill->toQColor());
    // Stroked after the fill, which would otherwise cover the inner half of the border.
    if (stroked) {
        painter.setPen(RZPDFAnnotationDrawn::pagePen(*border, width, engine->strokePattern()));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(outline);
    }
    painter.restore();
}

QString RZPDFAnnotationFreeText::displayStringRep() const
{
    // Once the box is drawn from its text, the storage can be newer than the engine's contents,
    // which are updated only on saving.
    if (m_updated)
        return RZPDFTextImprint::displayStringRep();
    const auto engine = pdfAnnotation();
    return engine ? engine->contents() : QString();
}

void RZPDFAnnotationFreeText::draw(RZImprintDrawing &drawing) const
{
    const auto engine = pdfAnnotation();
    const auto dictionary = engine ? engine->annotDict() : nullptr;
    if (!m_updated && dictionary && dictionary->object(u"AP"_s)) {
        const qsizetype before = drawing.steps.size();
        content().drawWithAppearanceData(drawing, engine->pdfDataForAppearance(u"N"_s));
        // The number of steps tells whether the appearance drew anything. If it added none, the
        // box is drawn from its text below instead of staying blank.
        if (drawing.steps.size() != before)
            return;
    }
    RZPDFTextImprint::draw(drawing);
}

void RZPDFAnnotationFreeText::rerenderInRect(const QRectF &frame)
{
    if (renderingHeldBack())
        return;
    // Set only after the check above, so a held-back redraw does not make the box give up the
    // record's appearance, and before the base call, so that a draw made from there already uses
    // the text.
    m_updated = true;
    RZPDFTextImprint::rerenderInRect(frame);
}

void RZPDFAnnotationFreeText::takeTurnedRecord(const QTransform &turn)
{
    // The drawing the save makes the appearance of is made from the turned box.
    if (m_updated)
        geometry().transform(turn);
    else
        RZPDFTextImprint::takeTurnedRecord(turn);
}

void RZPDFAnnotationFreeText::prepareToSave()
{
    RZPDFTextImprint::prepareToSave();
    const auto engine = pdfAnnotation();
    // A box not drawn by the application keeps the text and font of its record untouched.
    if (!m_updated || !engine)
        return;
    // The font the text starts with, as the font bar last set it, is the one readers rebuild
    // the box with.
    QTextCursor first(&textStorage());
    // A cursor reports the format of the character before it, so it has to step past the first
    // character to read that one. In an empty box it stays at the start.
    first.movePosition(QTextCursor::NextCharacter);
    const QFont font = first.charFormat().font().resolve(textStorage().defaultFont());
    engine->updateText(textStorage().toPlainText(), font.family(), font.pointSizeF());
}
