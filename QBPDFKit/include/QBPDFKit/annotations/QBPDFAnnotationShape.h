#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/annotations/BorderStyle.h>
#include <QBPDFKit/annotations/QBPDFAnnotation.h>

// The shape annotations "Square" and "Circle" (the subtype is a property), and the engine's
// border-style dictionaries. The application draws a shape and hands its appearance to
// setAppearance; an edit removes "AP" unless the shape has a border effect ("BE", a cloudy
// border), which the engine cannot redraw. Main thread.
class QBPDFKIT_EXPORT QBPDFAnnotationShape : public QBPDFAnnotation
{
public:
    // << /Type /Border /S style /W width /D [dash] >>, "D" only with dash entries.
    static std::shared_ptr<QBPDFObjectDictionary> makeBorderStyleDict(const QString &style, double width,
                                                                      const QList<double> &dash);
    // Style, width and dash of a "BS" value: width 1 and no dash when it is absent; the same,
    // with the log line "BAD BORDER STYLE DICT IN THIS FILE - PLEASE INVESTIGATE", when it is
    // no dictionary. A single dash entry is repeated; an unreadable one drops the dash.
    static qbpdf::BorderStyle extractStrokeFromBorderStyleDict(const QBPDFObjectPtr &borderStyle);

    static std::shared_ptr<QBPDFAnnotationShape> annotationWithDictionary(
        const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const QString &subtype,
        const std::shared_ptr<QBPDFPage> &page);
    // A new shape of `subtype` ("Square" or "Circle"); black without a colour.
    static std::shared_ptr<QBPDFAnnotationShape> annotationWithContents(const QString &contents, const QRectF &rect,
                                                                       const QString &title,
                                                                       const std::shared_ptr<QBPDFPage> &page,
                                                                       const std::optional<QBPDFColor> &color,
                                                                       const QString &subtype = QStringLiteral("Square"));

    void setAnnotDict(const std::shared_ptr<QBPDFObjectDictionary> &dictionary) override;

    QString subtype() const { return m_subtype; }
    void setSubtype(const QString &subtype);
    QBPDFAnnotationType annotationType() const override;

    QBPDFColor color() const { return m_color; }
    // "C"; an alpha strictly between 0 and 1 is written as "CA".
    void setColor(const QBPDFColor &color);
    std::optional<QBPDFColor> fillColor() const { return m_fillColor; }
    // "IC", removed for none; "CA" as for setColor.
    void setFillColor(const std::optional<QBPDFColor> &color);
    double strokeWidth() const { return m_stroke.width; }
    void setStrokeWidth(double width);
    QList<double> strokePattern() const { return m_stroke.dash; }
    void setStrokePattern(const QList<double> &numbers);

    // Only while the shape can be redrawn (it had no "BE").
    bool canRedraw() const { return m_canRedraw; }
    void resetAppearance(QBPDFDictionaryMap &entries) override;

    bool supportsContents() const override { return true; }
    bool supportsModified() const override { return true; }
    bool supportsName() const override { return true; }
    bool supportsTitle() const override { return true; }
    // A copy that owns its own appearance streams when they cannot be redrawn.
    std::shared_ptr<QBPDFAnnotation> copy() const override;

protected:
    friend class QBPDFAnnotation;
    QBPDFAnnotationShape() = default;
    std::shared_ptr<QBPDFAnnotation> newInstance() const override;

private:

    bool m_canRedraw = false;
    QBPDFColor m_color;
    std::optional<QBPDFColor> m_fillColor;
    QString m_subtype;
    qbpdf::BorderStyle m_stroke;
};
