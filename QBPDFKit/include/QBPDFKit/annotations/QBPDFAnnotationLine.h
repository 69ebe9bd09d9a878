#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/annotations/BorderStyle.h>
#include <QBPDFKit/annotations/QBPDFAnnotation.h>

#include <QPointF>
#include <QStringList>

// A "Line" annotation between two end points ("L") with an ending at each end ("LE"). Every
// setter removes "AP" (the engine makes no line appearance). Moving and resizing change "Rect"
// only; callers move the end points with setPoints. Main thread.
class QBPDFKIT_EXPORT QBPDFAnnotationLine : public QBPDFAnnotation
{
public:
    static std::shared_ptr<QBPDFAnnotationLine> annotationWithDictionary(
        const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const std::shared_ptr<QBPDFPage> &page);
    // A new line over `rect` without end points; black without a colour.
    static std::shared_ptr<QBPDFAnnotationLine> annotationWithContents(const QString &contents, const QRectF &rect,
                                                                      const QString &title,
                                                                      const std::shared_ptr<QBPDFPage> &page,
                                                                      const std::optional<QBPDFColor> &color);

    void setAnnotDict(const std::shared_ptr<QBPDFObjectDictionary> &dictionary) override;
    void takeTurnedRecord() override;
    QString subtype() const { return QStringLiteral("Line"); }
    QBPDFAnnotationType annotationType() const override { return QBPDFAnnotationTypeLine; }

    // "C" and "IC" share "CA": written for an alpha other than 1, removed for 1.
    std::optional<QBPDFColor> color() const { return m_color; }
    void setColor(const std::optional<QBPDFColor> &color);
    std::optional<QBPDFColor> fillColor() const { return m_fillColor; }
    void setFillColor(const std::optional<QBPDFColor> &color);
    double strokeWidth() const { return m_stroke.width; }
    void setStrokeWidth(double width);
    QList<double> strokePattern() const { return m_stroke.dash; }
    void setStrokePattern(const QList<double> &numbers);

    // Start and end point; (0, 0) twice without "L".
    std::pair<QPointF, QPointF> points();
    void setPoints(QPointF start, QPointF end);
    // "None" where "LE" has no name.
    QString lineEndingAtIndex(qsizetype index) const;
    QStringList lineEndings() const { return {lineEndingAtIndex(0), lineEndingAtIndex(1)}; }
    // The first two names ("None" for a missing one).
    void setLineEndings(const QStringList &endings);

    bool supportsContents() const override { return true; }
    bool supportsModified() const override { return true; }
    bool supportsName() const override { return true; }
    bool supportsTitle() const override { return true; }
    std::shared_ptr<QBPDFAnnotation> copy() const override;

protected:
    friend class QBPDFAnnotation;
    QBPDFAnnotationLine() = default;
    std::shared_ptr<QBPDFAnnotation> newInstance() const override;

private:
    void writeColor(const QString &key, const std::optional<QBPDFColor> &color);

    std::optional<QBPDFColor> m_color;
    std::optional<QBPDFColor> m_fillColor;
    qbpdf::BorderStyle m_stroke;
    std::optional<std::pair<QPointF, QPointF>> m_points;
};
