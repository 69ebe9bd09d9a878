#pragma once

#include "model/annotations/RZPDFAnnotation.h"

class QBPDFAnnotationLink;
class QBPDFDestination;

// A Link annotation: a rectangle that leads to a page of this document, a web or mail address
// or a page of another PDF file, as its engine destination says. It draws its appearance, or
// its border when it has none, and lists where it goes.
class RZPDFAnnotationLink : public RZPDFAnnotation
{
public:
    // The kinds of target a new link gets and the sheet sets.
    enum LinkKind { pageLink = 1, urlLink = 2, fileLink = 3 };

    static std::shared_ptr<RZPDFAnnotationLink> imprintWith(const std::shared_ptr<QBPDFAnnotation> &annotation,
                                                            const std::shared_ptr<RZImprintPageLink> &page);
    // A new link of the kind at `rect` (page space): to the page it is on, to an empty address or
    // to an empty file name until its sheet is confirmed.
    static std::shared_ptr<RZPDFAnnotationLink> linkWithType(int kind, const QRectF &rect,
                                                             const std::shared_ptr<RZImprintPageLink> &page);

    ImprintKind kind() const override { return ImprintKind::link; }
    std::shared_ptr<QBPDFAnnotationLink> pdfLink() const;
    std::shared_ptr<QBPDFDestination> destination() const;
    // "Link to ADDRESS" or "Link to page N"; nothing for a target that is not understood.
    QString displayStringRep() const override;
    // Its appearance; without one, its border (/Border width, /C colour) as other readers
    // draw it.
    void draw(RZImprintDrawing &drawing) const override;
    // Drawn again as it is: its border follows its rectangle.
    void rerenderInRect(const QRectF &frame) override;

protected:
    std::shared_ptr<RZPDFImprint> newInstance(const std::shared_ptr<QBPDFImprint> &pdfImprint) const override;

private:
    RZPDFAnnotationLink(const std::shared_ptr<QBPDFAnnotation> &annotation, const std::shared_ptr<RZImprintPageLink> &page);
};
