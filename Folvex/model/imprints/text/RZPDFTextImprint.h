#pragma once

#include "model/imprints/RZPDFImprint.h"

#include <QTransform>
#include <memory>

class QColor;
class QPainter;
class QTextCharFormat;
class QTextDocument;
class QTextLine;
class TextBoxDrawing;

// A text box on a page: rich text laid out in a (possibly turned or mirrored) rectangle, over
// an optional background colour. The saved file keeps the rendered text as real PDF text, so
// every reader shows and extracts it, and the text itself as RTF ("textData") with the
// translucent colour runs beside it ("alphaString"), so the next session edits it again.
// Main thread only (fonts, layout).
class RZPDFTextImprint : public RZPDFImprint
{
public:
    static constexpr const char *kTextDataKey = "textData";
    static constexpr const char *kAlphaStringKey = "alphaString";
    static constexpr const char *kBackgroundColorKey = "backgroundColor";
    static constexpr const char *kWrapKey = "wrap";
    static constexpr const char *kTagKey = "tag";
    static constexpr const char *kCombingCountKey = "combingCount";
    // A stored comb count beyond this is not taken.
    static constexpr int kMaximumCombingCount = 1000;
    // Points between the box edge and the text.
    static constexpr double kMarginWidth = 0;
    static constexpr double kMarginHeight = 1;
    static constexpr QSizeF kNewSize{100, 50};

    // The page object for a stored engine object whose dictionary has "textData".
    static std::shared_ptr<RZPDFImprint> imprintWith(const std::shared_ptr<QBPDFImprint> &pdfImprint,
                                                     const std::shared_ptr<RZImprintPageLink> &page);
    // A new 100 x 50 box holding `text` at the page's cropped media box origin.
    static std::shared_ptr<RZPDFTextImprint> imprintWithTextStorage(std::unique_ptr<QTextDocument> text,
                                                                    const std::shared_ptr<RZImprintPageLink> &page);
    // An empty text with the default font (12 pt).
    static std::unique_ptr<QTextDocument> newTextStorage();
    ~RZPDFTextImprint() override;

    ImprintKind kind() const override { return ImprintKind::textBox; }
    QTextDocument &textStorage() { return *m_text; }
    const QTextDocument &textStorage() const { return *m_text; }
    // Takes over the text and renders again.
    void replaceTextStorage(std::unique_ptr<QTextDocument> text);
    // "textData" of the engine object's dictionary, if any.
    QByteArray textData() const;

    bool wrap() const { return m_wrap; }
    void setWrap(bool wrap);
    std::optional<QBPDFColor> textBackgroundColor() const { return m_backgroundColor; }
    void setTextBackgroundColor(const std::optional<QBPDFColor> &color);
    // Characters per line placed each in the middle of its own cell (0: none); stored when set.
    int combingCount() const { return m_combingCount; }
    void setCombingCount(int count);

    // Makes the box exactly as large as its text, keeping its top-left corner where it is.
    // Answers whether the box changed size (and so was rendered again).
    virtual bool fitSizeBox();
    // Lays the text out for the box's width (wrapping when `wrap` is set or some paragraph is
    // not left-aligned) and answers the used size.
    QSizeF layoutText() const;
    // The width lines are laid out in.
    double layoutWidth() const;
    // From the text's own frame (x right, y down, origin at the box's top-left corner inside the
    // margin) to imprint space; it carries the box's turn and mirroring.
    QTransform layoutToImprint() const;
    // Draws the background and the text in the text's own frame: the one routine behind the
    // saved rendering and the live editor.
    void paint(QPainter &painter) const;
    // The centre x of cell `index` of a combed line (text frame).
    double combCellCentre(int index) const;

    QString displayStringRep() const override;
    QString searchStringRep() const override { return displayStringRep(); }
    // The selection is outlined along the object's own outline.
    std::optional<QPainterPath> selectionOutlinePath() const override { return geometry().boundsPath(); }
    // The drawing is made off this thread and installed when done (TextBoxDrawing).
    void rerenderInRect(const QRectF &frame) override;
    void finishDrawing() const override;
    void prepareToSave() override { finishDrawing(); }
    // While an editor on screen shows the box's text over it, the page draws nothing of it, so
    // that the text is not seen twice.
    void setEditedInPlace(bool edited);
    void draw(RZImprintDrawing &drawing) const override;

protected:
    RZPDFTextImprint(const std::shared_ptr<QBPDFImprint> &pdfImprint, const std::shared_ptr<RZImprintPageLink> &page);
    std::shared_ptr<RZPDFImprint> newInstance(const std::shared_ptr<QBPDFImprint> &pdfImprint) const override;
    QVariantMap storedDictionary() const override;
    // The box the text is laid out in when the points are not its four corners.
    virtual QRectF textFrameRect() const { return geometry().drawnBounds(); }
    // What a subclass draws under the background and text, in the text's own frame.
    virtual void paintBehindText(QPainter &) const { }

private:
    void readTextFrom(const QVariantMap &dictionary);
    void paintCombed(QPainter &painter) const;
    // Whether the painter draws pixels and shows a line of text running more up or down than
    // across.
    static bool runsUpOrDownTheScreen(const QPainter &painter);
    // The layout drawn glyph by glyph, each moved onto the device's pixel grid as the saved
    // file's renderer places it.
    void paintOnPixelRows(QPainter &painter) const;
    static void paintDecorations(QPainter &painter, const QTextLine &line, QPointF at, int from, int to,
                                 const QTextCharFormat &format, const QColor &colour);
    // The box's corners: top-left, and the unit steps along a line and down the lines.
    struct Frame
    {
        QPointF topLeft;
        QPointF across;
        QPointF down;
        double width;
        double height;
    };
    Frame frame() const;

    std::unique_ptr<QTextDocument> m_text;
    std::shared_ptr<TextBoxDrawing> m_drawing;
    std::optional<QBPDFColor> m_backgroundColor;
    bool m_wrap = false;
    bool m_hadTag = false;
    int m_combingCount = 0;
    bool m_editedInPlace = false;
};
