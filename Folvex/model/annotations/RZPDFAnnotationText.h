#pragma once

#include "model/annotations/RZPDFAnnotation.h"

// A sticky note: a 24 × 20 icon, drawn from the engine's icon appearances, whose text is read and
// edited in the floating note window. It stays inside its page and cannot be resized; it
// prints only when the print job asks for notes.
class RZPDFAnnotationText : public RZPDFAnnotation
{
public:
    static constexpr QSizeF kIconSize{24, 20};

    // Moves the engine note inside its page first (see clampedIntoPage).
    static std::shared_ptr<RZPDFAnnotationText> imprintWith(const std::shared_ptr<QBPDFAnnotation> &annotation,
                                                            const std::shared_ptr<RZImprintPageLink> &page);
    // `note` moved inside `page`: the lower bound first, then the upper, so a note larger than
    // the page ends on the page's right (top) edge.
    static QRectF clampedIntoPage(const QRectF &note, const QRectF &page);
    // A new yellow note holding `text` with its icon's lower-left corner at `at` (page space),
    // moved inside the page, and a closed pop-up.
    static std::shared_ptr<RZPDFAnnotationText> noteWithString(const QString &text, QPointF at,
                                                               const std::shared_ptr<RZImprintPageLink> &page);

    ImprintKind kind() const override { return ImprintKind::note; }
    bool supportsPopups() const override { return true; }
    // While the second press of a double click is held inside the icon, the open icon shows.
    void setPressedInside(bool pressed);
    void draw(RZImprintDrawing &drawing) const override;

protected:
    std::shared_ptr<RZPDFImprint> newInstance(const std::shared_ptr<QBPDFImprint> &pdfImprint) const override;

private:
    RZPDFAnnotationText(const std::shared_ptr<QBPDFAnnotation> &annotation, const std::shared_ptr<RZImprintPageLink> &page);

    bool m_pressedInside = false;
};
