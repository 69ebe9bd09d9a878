/*
 * Prepares sticky notes and draws them with one of two engine icons. New notes and loaded ones
 * both pass through imprintWith, which may change the engine annotation itself, its position and
 * its appearance entry, before the wrapper is built. After that, setPressedInside alone decides
 * which icon draw picks.
 */
#include "model/annotations/RZPDFAnnotationText.h"

#include "model/imprints/RZImprintPageLink.h"

#include <QBPDFKit/annotations/QBPDFAnnotationText.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>

#include <algorithm>

using namespace Qt::StringLiterals;

RZPDFAnnotationText::RZPDFAnnotationText(const std::shared_ptr<QBPDFAnnotation> &annotation,
                                         const std::shared_ptr<RZImprintPageLink> &page)
    : RZPDFAnnotation(annotation, page)
{
    capabilitiesToFill().canResize = false;
    publishSnapshot();
}

QRectF RZPDFAnnotationText::clampedIntoPage(const QRectF &note, const QRectF &page)
{
    // On a page from 0 to 600, a note 24 wide at x = 590 moves to 576 and one at -5 moves to 0. On
    // a page only 20 wide it ends at 20 - 24 = -4, past the left edge.
    const double x = std::min(std::max(note.x(), page.x()), page.right() - note.width());
    const double y = std::min(std::max(note.y(), page.y()), page.bottom() - note.height());
    return QRectF(QPointF(x, y), note.size());
}

std::shared_ptr<RZPDFAnnotationText> RZPDFAnnotationText::imprintWith(const std::shared_ptr<QBPDFAnnotation> &annotation,
                                                                      const std::shared_ptr<RZImprintPageLink> &page)
{
    // Without a page, or a page without a box, there is nothing to clamp to and the note keeps its
    // place.
    const auto box = page ? page->imprintSpaceBox() : std::nullopt;
    if (annotation && box) {
        const QRectF stored(annotation->location(), annotation->size());
        const QRectF inside = clampedIntoPage(stored, *box);
        // The location is written only when it differs, so a note already inside is left
        // untouched.
        if (inside != stored)
            annotation->setLocation(inside.topLeft());
    }
    // A note stored without its icons would be invisible and could not be opened: it keeps the
    // icons the engine drew for it in its colour.
    const auto dictionary = annotation ? annotation->annotDict() : nullptr;
    // An appearance entry from the file is never replaced; the engine's is stored only where the
    // entry is missing.
    if (dictionary && !dictionary->object(u"AP"_s) && annotation->appearance())
        dictionary->setObject(u"AP"_s, annotation->appearance());
    return std::shared_ptr<RZPDFAnnotationText>(new RZPDFAnnotationText(annotation, page));
}

std::shared_ptr<RZPDFAnnotationText> RZPDFAnnotationText::noteWithString(const QString &text, QPointF at,
                                                                         const std::shared_ptr<RZImprintPageLink> &page)
{
    const auto engine = QBPDFAnnotationText::annotationWithContents(
        text, QRectF(), QString(), page ? page->contentPage() : nullptr, QRectF(at, kIconSize), std::nullopt);
    // Going through imprintWith moves a note placed too near the page's edge inside.
    return imprintWith(engine, page);
}

std::shared_ptr<RZPDFImprint> RZPDFAnnotationText::newInstance(const std::shared_ptr<QBPDFImprint> &pdfImprint) const
{
    return imprintWith(std::dynamic_pointer_cast<QBPDFAnnotation>(pdfImprint), nullptr);
}

void RZPDFAnnotationText::setPressedInside(bool pressed)
{
    // Publishes only on a real change, so repeated calls with the same state cost nothing.
    if (std::exchange(m_pressedInside, pressed) != pressed)
        publishSnapshot();
}

void RZPDFAnnotationText::draw(RZImprintDrawing &drawing) const
{
    const auto note = std::dynamic_pointer_cast<QBPDFAnnotationText>(pdfAnnotation());
    if (!note) {
        RZPDFAnnotation::draw(drawing);
        return;
    }
    drawAppearance(drawing, m_pressedInside ? note->openIcon() : note->closedIcon());
}
