#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/annotations/QBPDFAnnotationFreeText.h>
#include <QBPDFKit/geometry/QBPDFEdgeInsets.h>

#include <QList>
#include <QPointF>

// A text box with a leader line to a spot on the page: a "FreeText" annotation of intent
// /FreeTextCallout with the leader line "CL" (start at the spot, an optional knee, end on the
// text box), the text box's insets "RD" inside "Rect" and the start's line ending "LE". The
// application places it with setBounds, draws it and installs the drawing with updateText.
// Main thread.
class QBPDFKIT_EXPORT QBPDFAnnotationCallout : public QBPDFAnnotationFreeText
{
public:
    static std::shared_ptr<QBPDFAnnotationCallout> annotationWithDictionary(
        const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const std::shared_ptr<QBPDFPage> &page);
    // A new callout over `rect` whose leader line is three points at the rectangle's origin.
    static std::shared_ptr<QBPDFAnnotationCallout> annotationWithContents(const QString &contents, const QRectF &rect,
                                                                         const QString &title,
                                                                         const std::shared_ptr<QBPDFPage> &page,
                                                                         const std::optional<QBPDFColor> &fillColor);

    // Whether another application's rich text ("RC") is there; the engine never writes it.
    bool isFromAdobe() const;

    // "RD" as insets, all 0 unless it is four numbers.
    QBPDFEdgeInsets textRectInsets() const;
    void setTextRectInsets(const QBPDFEdgeInsets &insets);
    // The annotation rectangle less the insets; the setter writes the insets against "Rect".
    QRectF textRect() const;
    void setTextRect(const QRectF &rect);
    // "LE", "None" without it.
    QString lineEnding() const;
    void setLineEnding(const QString &name);

    // The leader line's points, read from "CL" in pairs.
    QList<QPointF> arrowPoints() const;
    void setArrowPoints(const QList<QPointF> &points);
    // The first point; (1, 1) without one.
    QPointF arrowStart() const;
    // The last of two or three points; (1, 1) otherwise.
    QPointF arrowEnd() const;
    // The middle point, which only a three-point line has.
    std::optional<QPointF> kneePoint() const;
    bool hasKneePoint() const { return kneePoint().has_value(); }
    // Replaces the first point (appended to an empty line).
    void setArrowStart(QPointF point);
    // Replaces the last point; a line without points is left as it is.
    void setArrowEnd(QPointF point);
    // Replaces the knee of a three-point line or inserts one into a two-point line.
    void setKneePoint(QPointF point);
    // Every point of the line moved; a knee is never added.
    void moveArrowPointsBy(double dx, double dy);

    // Where the leader line meets the text box: the middle of its top edge when the knee is
    // above it, else of its left edge when left of it, of its bottom edge when below it, else
    // of its right edge.
    static QPointF endPointFromTextRect(const QRectF &textRect, QPointF kneePoint);
    // Places the callout: "Rect", then "RD" for the text box, then "CL" [start knee end].
    void setBounds(const QRectF &rect, const QRectF &textRect, QPointF kneePoint, QPointF startPoint);

    // "RC" goes first, then the text box's update.
    bool updateText(const QString &text, const QString &fontName, double pointSize) override;

    bool supportsColor() const override { return true; }
    bool supportsFillColor() const override { return true; }
    // The text box's copy with the same leader line and insets and no cloudy border.
    std::shared_ptr<QBPDFAnnotation> copy() const override;
    QString description() const;

protected:
    friend class QBPDFAnnotation;
    QBPDFAnnotationCallout() = default;
    std::shared_ptr<QBPDFAnnotation> newInstance() const override;
};
