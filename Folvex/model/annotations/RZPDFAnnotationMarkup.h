#pragma once

#include "model/annotations/RZPDFAnnotation.h"

#include <QList>
#include <QPointF>

// A Highlight, Underline, StrikeOut or Squiggly annotation over quadrilaterals of page text. It
// draws its appearance when it has one, else the markup itself from the quadrilaterals; it
// always darkens what lies beneath (multiplies off the screen), is never kept as a bitmap, and
// lists its comment with the text it covers.
class RZPDFAnnotationMarkup : public RZPDFAnnotation
{
public:
    static constexpr double kLineWidth = 0.75;
    static constexpr double kSquiggleLength = 4;
    // Squiggles are drawn a little heavier, as other readers draw them.
    static constexpr double kSquiggleWidth = 1;
    static constexpr double kHighlightAlphaOffScreen = 0.4;

    static std::shared_ptr<RZPDFAnnotationMarkup> imprintWith(const std::shared_ptr<QBPDFAnnotation> &annotation,
                                                              const std::shared_ptr<RZImprintPageLink> &page);

    // The quadrilaterals as stored, four points each (upper-left, upper-right, lower-left,
    // lower-right); none when /QuadPoints is missing or not whole quadrilaterals.
    static QList<QPointF> storedQuadPoints(const std::shared_ptr<QBPDFObjectDictionary> &annotation);
    // The markup of `subtype` over `quadPoints`: a filled outline for highlights, the line to
    // stroke for the others (underline at a fifth of the height, strike-out at the middle,
    // squiggle in waves of 4 along the foot, a sixth of the height deep); empty for any other
    // subtype.
    static QPainterPath markupPath(const QString &subtype, const QList<QPointF> &quadPoints);
    // What lists show: the covered text without a comment, the comment, a blank line and the
    // covered text with both, nothing for a comment over no text.
    static QString listText(const QString &comment, const QString &coveredText);

    ImprintKind kind() const override { return ImprintKind::markup; }
    bool supportsPopups() const override { return true; }
    // The quadrilaterals in imprint space.
    QList<QPointF> quadPoints() const;
    QString displayStringRep() const override;
    // The text under the quadrilaterals, white space made single; reading it may lay out the
    // page's text, so lists read it off the main thread and hand it to listTextWith.
    QString coveredText() const;
    // What lists show, with the covered text read before.
    QString listTextWith(const QString &coveredText) const;
    // The note window's text while it exists, else the comment.
    QString searchStringRep() const override;
    void draw(RZImprintDrawing &drawing) const override;
    // The markup drawn from its quadrilaterals, as the screen shows it.
    QByteArray ownAppearanceData() const override;

protected:
    std::shared_ptr<RZPDFImprint> newInstance(const std::shared_ptr<QBPDFImprint> &pdfImprint) const override;

private:
    class Geometry;

    RZPDFAnnotationMarkup(const std::shared_ptr<QBPDFAnnotation> &annotation,
                          const std::shared_ptr<RZImprintPageLink> &page);
    QRectF quadBounds() const;
    void drawSubtype(RZImprintDrawing &drawing) const;
};
