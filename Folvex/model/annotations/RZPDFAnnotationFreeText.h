#pragma once

#include "model/imprints/text/RZPDFTextImprint.h"

class QBPDFAnnotationFreeText;

// A FreeText annotation as a text box typed in place: its text, font, colours, border, dash and
// cloudy border live in the engine annotation. It shows the file's own appearance until the
// application draws its text itself (after an edit); from then on saving makes the engine
// write an appearance from that drawing, with the text as contents and the font in /DA.
class RZPDFAnnotationFreeText : public RZPDFTextImprint
{
public:
    // Added to a cloudy border's width for layout.
    static constexpr double kCloudBorderExtra = 8;

    static std::shared_ptr<RZPDFAnnotationFreeText> imprintWith(const std::shared_ptr<QBPDFAnnotation> &annotation,
                                                                const std::shared_ptr<RZImprintPageLink> &page);
    // A new text box holding `text` on `page`: white, 100 × 50 at the page's origin.
    static std::shared_ptr<RZPDFAnnotationFreeText> imprintWithString(const QString &text, const QString &title,
                                                                      const std::shared_ptr<RZImprintPageLink> &page);
    // The border the text is laid out inside: a width above 0 rounded up to whole points (a
    // fraction above 0.01 counts), plus kCloudBorderExtra with a cloudy border; 0 stays 0.
    static double textBorderWidth(double strokeWidth, bool cloudy);

    ImprintKind kind() const override { return ImprintKind::freeText; }
    std::shared_ptr<QBPDFAnnotationFreeText> pdfAnnotation() const;
    double textBorderWidth() const;
    // Whether the application has drawn the text itself since it was read.
    bool updated() const { return m_updated; }
    // Grows the box to its text; a box whose text wraps in it and fits is left as it is.
    bool fitSizeBox() override;
    // Types `text` at the end, as the in-place editor does.
    void typeText(const QString &text);
    // The border colour, fill, border width and dash, kept in the engine annotation; the box
    // is drawn again from them.
    std::optional<QBPDFColor> color() const;
    void setColor(const std::optional<QBPDFColor> &color);
    std::optional<QBPDFColor> fillColor() const;
    void setFillColor(const std::optional<QBPDFColor> &color);
    double strokeWidthF() const;
    void setStrokeWidthF(double width);
    void setPatternArray(const QList<double> &pattern);

    QString displayStringRep() const override;
    void draw(RZImprintDrawing &drawing) const override;
    void rerenderInRect(const QRectF &frame) override;
    void prepareToSave() override;
    // Drawn from its text, the box turns with its text, which is drawn again; else as read.
    void takeTurnedRecord(const QTransform &turn) override;

protected:
    RZPDFAnnotationFreeText(const std::shared_ptr<QBPDFAnnotation> &annotation,
                            const std::shared_ptr<RZImprintPageLink> &page);
    std::shared_ptr<RZPDFImprint> newInstance(const std::shared_ptr<QBPDFImprint> &pdfImprint) const override;
    // The text, font and text colour as the engine holds them; nothing written back.
    void readFromEngine();
    // The fill and the border (inset by half its width, dashed as stored) of the box the four
    // first points span.
    void paintBehindText(QPainter &painter) const override;

private:
    bool m_updated = false;
};
