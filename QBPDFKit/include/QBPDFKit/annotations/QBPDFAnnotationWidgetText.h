#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/annotations/DefaultAppearance.h>
#include <QBPDFKit/annotations/QBPDFAnnotationWidget.h>

// A "Tx" field widget. Keeps the quadding ("Q"), the maximum length ("MaxLen"), the text flags
// and the default resources; the application lays out and draws the text into a one-page PDF
// (document()), which update turns into the normal appearance inside a /Tx marked sequence.
// Main thread.
class QBPDFKIT_EXPORT QBPDFAnnotationWidgetText : public QBPDFAnnotationWidget
{
public:
    static std::shared_ptr<QBPDFAnnotationWidgetText> annotationWithDictionary(
        const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const std::shared_ptr<QBPDFPage> &page);

    // A new text widget << /Type /Annot /Subtype /Widget /FT /Tx /MK << >> >> on no page.
    static std::shared_ptr<QBPDFAnnotationWidgetText> init();
    // A new text widget at `location` on `page` with size (0, 0) until the caller sets one,
    // named "TextField1", "TextField2", … in this process (never compared with the form's
    // names), its drawing the one-page PDF `data` (none when empty or unreadable).
    static std::shared_ptr<QBPDFAnnotationWidgetText> imprintWithData(const QByteArray &data, QPointF location,
                                                                     const std::shared_ptr<QBPDFPage> &page)
    {
        return initWithData(data, location, page);
    }
    static std::shared_ptr<QBPDFAnnotationWidgetText> initWithData(const QByteArray &data, QPointF location,
                                                                  const std::shared_ptr<QBPDFPage> &page);

    void setAnnotDict(const std::shared_ptr<QBPDFObjectDictionary> &dictionary) override;
    QBPDFWidgetType widgetType() const override { return QBPDFWidgetTypeText; }
    // Adds "FT" /Tx, "MaxLen" when set, "Q" always, and "DR" with the first font of the appearance.
    QBPDFDictionaryMap makeField() const override;

    quint8 justification() const { return m_quadding; }
    void setJustification(quint8 quadding) { m_quadding = quadding; }
    quint64 maxLength() const { return m_maxLength; }
    // Also writes "MaxLen" (0 removes it).
    void setMaxLength(quint64 length);
    bool multiline() const { return fieldFlags() & kMultiline; }
    void setMultiline(bool on) { setFieldFlag(kMultiline, on); }
    bool password() const { return fieldFlags() & kPassword; }
    bool scroll() const { return !(fieldFlags() & kDoNotScroll); }
    void setScroll(bool on) { setFieldFlag(kDoNotScroll, !on); }
    bool comb() const { return fieldFlags() & kComb; }
    void setComb(bool on) { setFieldFlag(kComb, on); }

    // Default appearance. The class method reads a "DA" text; parseDAGetFontSizeColor reads it
    // into this widget (font name, size and the operators' ranges; a size of 0 switches
    // sizeToFit on until the first appearance is built, and it stays on when a fitted size is
    // written over the 0 later); getFontNameAndSizeAndColor parses
    // the inherited "DA" (empty ranges without one).
    static qbpdf::DefaultAppearance parseDA(const QString &text) { return qbpdf::DefaultAppearance::parse(text); }
    qbpdf::DefaultAppearance parseDAGetFontSizeColor(const QString &text);
    qbpdf::DefaultAppearance getFontNameAndSizeAndColor();
    QString fontName() const { return m_fontName; }
    void setFontName(const QString &name) { m_fontName = name; }
    double fontSize() const { return m_fontSize; }
    // Writes the size into the font operator of the widget's "DA" (nothing without one).
    void setFontSize(double size);
    bool sizeToFit() const { return m_sizeToFit; }
    void setSizeToFit(bool on) { m_sizeToFit = on; }
    bool updatedOnce() const { return m_updatedOnce; }
    qbpdf::DefaultAppearance::Range daColorRange() const { return m_colorRange; }
    qbpdf::DefaultAppearance::Range daFontRange() const { return m_fontRange; }

    // A new string is bound to the widget's document first.
    void setDefaultValue(const QBPDFObjectPtr &value) override;
    // Also writes "T" when the widget is its own field (a widget under a field keeps the
    // field's name there, so that it stays that field's widget).
    void setFieldName(const QString &name) override;

    // "BC" of "MK": black without, none when it is no colour.
    std::optional<QBPDFColor> borderColor() const override;
    void setBorderColor(const std::optional<QBPDFColor> &color) { setCharacteristicColor(QStringLiteral("BC"), color); }
    void setWidgetFillColor(const std::optional<QBPDFColor> &color) override { setCharacteristicColor(QStringLiteral("BG"), color); }

    // The rebuild after the application drew the field: the value becomes `text`, the "DA"
    // gets the colour (when given) and the font operator (when the font, size or auto size
    // changed), then the appearance is made from the drawing (false without one).
    bool updateTextColor(const std::optional<QBPDFColor> &color, const QString &fontName, double pointSize,
                         const QString &text);
    // The rebuild after a font change: the drawing wrapped as it is into the held appearance
    // ("AP" of the dictionary stays), and the "DA" font operator of the font `fontName()` at
    // `size`, later font operators removed.
    void setFontName(const QString &fontName, double size, const QString &text);

    // Sets the value to `text` and regenerates the appearance from page 1 of document(); the
    // value is set, and false answered, when there is no drawing.
    bool updateWithString(const QString &text);
    // The normal appearance of `content` (the drawing's content, its colour-space operators
    // reduced to device colours) with `resources`, "BBox" the widget's size.
    void updateAppearance(const QByteArray &content, const QBPDFDictionaryMap &resources);
    // The drawing's colour-space operators before the first text string removed and its "SC"
    // and "sc" operators turned into "RG" and "rg".
    static QByteArray reducedColorOperators(QByteArray content);
    // References of the resources copied into the last appearance.
    const QBPDFArrayList &subobjects() const { return m_subs; }

    std::shared_ptr<QBPDFAnnotation> copy() const override;

protected:
    friend class QBPDFAnnotation;
    QBPDFAnnotationWidgetText() = default;
    std::shared_ptr<QBPDFAnnotation> newInstance() const override;

private:
    // The inherited "DA" with `range` replaced by `op`, written into the widget and parsed.
    QString rewriteDefaultAppearance(const QString &text, qbpdf::DefaultAppearance::Range &range, const QString &op);
    std::shared_ptr<QBPDFObjectStream> wrappedDrawing() const;

    bool m_updatedOnce = false;
    bool m_sizeToFit = false;
    QString m_fontName;
    double m_fontSize = 0;
    qbpdf::DefaultAppearance::Range m_colorRange;
    qbpdf::DefaultAppearance::Range m_fontRange;
    quint8 m_quadding = 0;
    quint64 m_maxLength = 0;
    QBPDFArrayList m_subs;
};
