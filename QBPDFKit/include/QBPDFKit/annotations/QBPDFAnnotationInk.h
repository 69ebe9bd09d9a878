#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/annotations/BorderStyle.h>
#include <QBPDFKit/annotations/QBPDFAnnotation.h>

#include <QList>
#include <QPointF>

// A freehand "Ink" annotation: strokes of points in one colour, width and dash. Moving and
// resizing carry the strokes along; a change of strokes, width or dash removes "AP" (the
// engine makes no ink appearance). Main thread.
class QBPDFKIT_EXPORT QBPDFAnnotationInk : public QBPDFAnnotation
{
public:
    using Stroke = QList<QPointF>;

    static std::shared_ptr<QBPDFAnnotationInk> annotationWithDictionary(
        const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const std::shared_ptr<QBPDFPage> &page);
    // A new ink annotation without rectangle or strokes; black without a colour.
    static std::shared_ptr<QBPDFAnnotationInk> annotationWithContents(const QString &contents, const QString &title,
                                                                     const std::shared_ptr<QBPDFPage> &page,
                                                                     const std::optional<QBPDFColor> &color);

    void setAnnotDict(const std::shared_ptr<QBPDFObjectDictionary> &dictionary) override;
    void takeTurnedRecord() override;
    QString subtype() const { return QStringLiteral("Ink"); }
    QBPDFAnnotationType annotationType() const override { return QBPDFAnnotationTypeInk; }

    // "C" at the opacity "CA". setColor writes "CA" only below alpha 1; "AP" stays.
    QBPDFColor color() const;
    void setColor(const QBPDFColor &color);
    std::optional<QBPDFColor> fillColor() const;
    void setFillColor(const QBPDFColor &color);
    double strokeWidth() const;
    void setStrokeWidth(double width);
    QList<double> strokePattern() const;
    // The first 64 numbers.
    void setStrokePattern(const QList<double> &numbers);

    QList<Stroke> inkList();
    void setInkList(const QList<Stroke> &strokes);
    void transformInkWith(const QTransform &transform);
    void setLocation(QPointF location) override;
    void setSize(QSizeF size) override;

    bool supportsContents() const override { return true; }
    bool supportsModified() const override { return true; }
    bool supportsName() const override { return true; }
    bool supportsTitle() const override { return true; }
    std::shared_ptr<QBPDFAnnotation> copy() const override;

protected:
    friend class QBPDFAnnotation;
    QBPDFAnnotationInk() = default;
    std::shared_ptr<QBPDFAnnotation> newInstance() const override;

private:
    std::optional<QList<Stroke>> m_inkList;
};
