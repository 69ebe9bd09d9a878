#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/annotations/BorderStyle.h>
#include <QBPDFKit/annotations/QBPDFAnnotation.h>

#include <QList>
#include <QPointF>

// The vertex annotations "Polygon" (closed) and "PolyLine" (open); closePath keeps the
// difference and "Subtype" is never rewritten. Moving and resizing carry the vertices along;
// an edit removes "AP" unless the annotation has a border effect ("BE", a cloudy border).
// Main thread.
class QBPDFKIT_EXPORT QBPDFAnnotationPolygon : public QBPDFAnnotation
{
public:
    static std::shared_ptr<QBPDFAnnotationPolygon> annotationWithDictionary(
        const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const std::shared_ptr<QBPDFPage> &page);
    // A new polygon (or, with that subtype, polyline) over `rect` without vertices; black
    // without a colour.
    static std::shared_ptr<QBPDFAnnotationPolygon> annotationWithContents(const QString &contents, const QRectF &rect,
                                                                         const QString &title,
                                                                         const std::shared_ptr<QBPDFPage> &page,
                                                                         const std::optional<QBPDFColor> &color,
                                                                         const QString &subtype = QStringLiteral("Polygon"));

    void setAnnotDict(const std::shared_ptr<QBPDFObjectDictionary> &dictionary) override;
    void takeTurnedRecord() override;
    QString subtype() const { return QStringLiteral("Polygon"); }
    // 7 for polygons and polylines alike.
    QBPDFAnnotationType annotationType() const override { return QBPDFAnnotationTypePolygon; }

    QBPDFColor color() const { return m_color; }
    void setColor(const QBPDFColor &color);
    std::optional<QBPDFColor> fillColor() const { return m_fillColor; }
    void setFillColor(const std::optional<QBPDFColor> &color);
    double strokeWidth() const { return m_stroke.width; }
    void setStrokeWidth(double width);
    QList<double> strokePattern() const { return m_stroke.dash; }
    void setStrokePattern(const QList<double> &numbers);
    bool closePath() const { return m_closePath; }
    void setClosePath(bool closePath) { m_closePath = closePath; }

    QList<QPointF> polygon();
    void setPolygon(const QList<QPointF> &vertices);
    void transformInkWith(const QTransform &transform);
    void setLocation(QPointF location) override;
    void setSize(QSizeF size) override;

    bool canRedraw() const { return m_canRedraw; }
    void resetAppearance(QBPDFDictionaryMap &entries) override;

    bool supportsContents() const override { return true; }
    bool supportsModified() const override { return true; }
    bool supportsName() const override { return true; }
    bool supportsTitle() const override { return true; }
    std::shared_ptr<QBPDFAnnotation> copy() const override;

protected:
    friend class QBPDFAnnotation;
    QBPDFAnnotationPolygon() = default;
    std::shared_ptr<QBPDFAnnotation> newInstance() const override;

private:

    bool m_canRedraw = false;
    QBPDFColor m_color;
    std::optional<QBPDFColor> m_fillColor;
    qbpdf::BorderStyle m_stroke;
    std::optional<QList<QPointF>> m_polygon;
    // Off while an initialiser sets the rectangle: only then do the vertices stay put.
    bool m_initialized = false;
    bool m_closePath = false;
};
