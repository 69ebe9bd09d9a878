#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/annotations/QBPDFAnnotation.h>

#include <QList>

// Formats of the style entries a text box writes ("%@" stands for the font name).
inline const QString QBPDFAnnotationFreeTextDA = QStringLiteral("%.3f %.3f %.3f rg /%@ %.2f Tf");
inline const QString QBPDFAnnotationFreeTextDANoColor = QStringLiteral("/%@ %.2f Tf");
inline const QString QBPDFAnnotationFreeTextDS =
    QStringLiteral("font:%@,sans-serif %.2fpt; text-align:left; color:#%02x%02x%02x");

// A "FreeText" annotation: a text box drawn on the page. Its colours are split three ways: "C"
// fills the box, the colour of the default appearance ("DA") is the border colour and the
// colour of the default style ("DS", or of other applications' rich text "RC") the text colour.
// The application lays out and draws the text itself and hands the drawn page (document()) to
// updateText, which writes the style entries and installs the drawing as "AP", its font under
// the resource name "FVFont". Main thread.
class QBPDFKIT_EXPORT QBPDFAnnotationFreeText : public QBPDFAnnotation
{
public:
    // The resource name of the font in every generated text appearance.
    static inline const QString kFontResourceName = QStringLiteral("FVFont");

    static std::shared_ptr<QBPDFAnnotationFreeText> annotationWithDictionary(
        const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const std::shared_ptr<QBPDFPage> &page);
    // A new printing text box over `rect`, filled with `fillColor` when one is given.
    static std::shared_ptr<QBPDFAnnotationFreeText> annotationWithContents(const QString &contents, const QRectF &rect,
                                                                          const QString &title,
                                                                          const std::shared_ptr<QBPDFPage> &page,
                                                                          const std::optional<QBPDFColor> &fillColor);

    // The base reading, then contents (rich text goes when there are none), the three colours
    // (an opaque black fill is dropped and "C" removed) and the missing texts filled in.
    void setAnnotDict(const std::shared_ptr<QBPDFObjectDictionary> &dictionary) override;
    QBPDFAnnotationType annotationType() const override { return QBPDFAnnotationTypeFreeText; }

    // Nothing when the text equals the contents; otherwise the contents written and "RC" removed.
    void setContents(const QString &contents) override;

    std::optional<QBPDFColor> fillColor() const { return m_fillColor; }
    void setFillColor(const std::optional<QBPDFColor> &color);
    std::optional<QBPDFColor> borderColor() const { return m_borderColor; }
    void setBorderColor(const std::optional<QBPDFColor> &color);
    QBPDFColor textColor() const { return m_textColor; }
    void setTextColor(const QBPDFColor &color);

    // The font of "DA", else the default font's family (size).
    QString fontName() const;
    void setFontName(const QString &name);
    double fontSize() const;
    void setFontSize(double size);
    // "DA" := the colour (when given) and font operators; only for a name and a non-zero size.
    void updateDA(const QString &fontName, double fontSize, const std::optional<QBPDFColor> &color);
    // "DS" := the style text with the colour as hex (black for none); "RC" removed.
    void updateDS(const QString &fontName, double fontSize, const std::optional<QBPDFColor> &color);

    // "CA", 1 without it. A change gives the fill colour the alpha ("C" stays as it is).
    double alpha() const;
    void setAlpha(double alpha);
    // "Q": 0 left, 1 centred, 2 right. A change removes "AP".
    quint8 justification() const;
    void setJustification(quint8 justification);
    // Width and dash of "BS"; a change removes "AP". At most 64 dash entries are kept.
    double strokeWidth() const;
    void setStrokeWidth(double width);
    QList<double> strokePattern() const;
    void setStrokePattern(const QList<double> &numbers);
    // The intensity of a cloudy border ("BE" /S /C), 0 for none. A change keeps "AP" and drops
    // the cached appearance PDF.
    qint64 cloud() const;
    void setCloud(qint64 intensity);
    bool locked() const { return isLocked(); }

    // With a text: the contents set (and the date) when they differ, then "DA" and "DS" from the
    // font, size and colours. Then page 1 of document() becomes "AP": one form XObject of the
    // drawn content at the annotation's location, its first font renamed "FVFont" and the
    // resources it uses copied. False, and no appearance, without a drawing.
    virtual bool updateText(const QString &text, const QString &fontName, double pointSize);
    // References to the resources copied by the last updateText.
    const QBPDFArrayList &subobjects() const { return m_subs; }

    bool supportsContents() const override { return true; }
    bool supportsModified() const override { return true; }
    bool supportsName() const override { return true; }
    bool supportsSubject() const override { return true; }
    bool supportsTitle() const override { return true; }
    // The copied dictionary with this box's texts, colours and styles set again (its "AP" goes
    // with the stroke rewrite: the application redraws a copy).
    std::shared_ptr<QBPDFAnnotation> copy() const override;
    QString description() const;

protected:
    friend class QBPDFAnnotation;
    QBPDFAnnotationFreeText() = default;
    std::shared_ptr<QBPDFAnnotation> newInstance() const override;
    // The entries of a new text box of `subject`.
    static QBPDFDictionaryMap newEntries(const QString &contents, const QString &title, const QString &subject,
                                         const std::optional<QBPDFColor> &fillColor,
                                         const std::shared_ptr<QBPDFDocument> &document);
    // The colours, styles and texts of this box set on `copy`.
    void copyStyleTo(QBPDFAnnotationFreeText &copy) const;
    void removeRichText();

private:
    std::optional<QBPDFColor> m_fillColor;
    std::optional<QBPDFColor> m_borderColor;
    QBPDFColor m_textColor;
    QBPDFArrayList m_subs;
};
