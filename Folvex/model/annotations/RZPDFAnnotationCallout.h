#pragma once

#include "model/annotations/RZPDFAnnotationFreeText.h"

#include <QList>

class QBPDFAnnotationCallout;

// A text box with a bent leader to a spot on the page: a FreeText annotation of intent
// FreeTextCallout. Its six control points are those of CalloutLayout; every change writes
// rectangle, text box insets and leader (/CL: start, knee, end) into the engine, in the file's
// space. The callout tool lays it out while the user drags and lays out a plain click by
// default; typing grows the box downwards.
class RZPDFAnnotationCallout : public RZPDFAnnotationFreeText
{
public:
    static std::shared_ptr<RZPDFAnnotationCallout> imprintWith(const std::shared_ptr<QBPDFAnnotation> &annotation,
                                                               const std::shared_ptr<RZImprintPageLink> &page);
    // A new callout holding `text` on `page`: white, 100 × 50 at the page's origin, its leader
    // collapsed until it is laid out.
    static std::shared_ptr<RZPDFAnnotationCallout> imprintWithString(const QString &text, const QString &title,
                                                                     const std::shared_ptr<RZImprintPageLink> &page);

    ImprintKind kind() const override { return ImprintKind::callout; }
    std::shared_ptr<QBPDFAnnotationCallout> pdfCallout() const;
    QList<QPointF> calloutPoints() const;
    // Six points as they are; four (a plain rectangle) widened with the leader collapsed.
    void setCalloutPoints(const QList<QPointF> &points);
    // One step of the callout tool's drag from `origin` (the press) to `corner`.
    void setCalloutOrigin(QPointF origin, QPointF corner);
    // On release: a callout not dragged out is laid out from `location`.
    void createDefaultIfNeededWithLocation(QPointF location);
    // A handle dragged: a corner (0–3) keeping the box upright, the knee (4) or the start (5).
    void moveHandle(int index, QPointF to);
    // An edge handle dragged: 0 left, 1 top, 2 right, 3 bottom.
    void dragEdge(int edge, QPointF to);
    // The box as large as its text, growing downwards.
    bool fitSizeBox() override;

protected:
    std::shared_ptr<RZPDFImprint> newInstance(const std::shared_ptr<QBPDFImprint> &pdfImprint) const override;
    // The text box of "RD" widened by the leader of "CL", in page-object space; fewer than two
    // leader points leave it collapsed.
    RZControlPoints pointsOfRecord() const override;
    QRectF textFrameRect() const override;
    void paintBehindText(QPainter &painter) const override;

private:
    class Geometry;

    RZPDFAnnotationCallout(const std::shared_ptr<QBPDFAnnotation> &annotation,
                           const std::shared_ptr<RZImprintPageLink> &page);
    double strokeWidth() const;
    // Writes the points into the engine annotation.
    void storePlacement();
    QPointF pdfPoint(QPointF point) const;
};
