#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/annotations/QBPDFAnnotationWithAppearance.h>

#include <QList>
#include <QPointF>

// The text markup annotations "Highlight", "Underline", "Squiggly" and "StrikeOut" over their
// quad points (four points per marked area: upper-left, upper-right, lower-left, lower-right).
// The subtype is a property of the object. Moving or resizing changes "Rect" only; callers move
// the quad points themselves. Main thread.
class QBPDFKIT_EXPORT QBPDFAnnotationMarkup : public QBPDFAnnotationWithAppearance
{
public:
    // A markup of `dictionary`, with "Subtype" written as `subtype`.
    static std::shared_ptr<QBPDFAnnotationMarkup> annotationWithDictionary(
        const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const QString &subtype,
        const std::shared_ptr<QBPDFPage> &page);
    // A new markup over `rect` (its quad points the rectangle's corners); black without a colour.
    static std::shared_ptr<QBPDFAnnotationMarkup> annotationWithContents(const QString &contents, const QRectF &rect,
                                                                        const QString &subtype, const QString &title,
                                                                        const std::shared_ptr<QBPDFPage> &page,
                                                                        const std::optional<QBPDFColor> &color);

    // The base reading, then contents, date and name filled in, the quad points (made from
    // "Rect" when there are none) and, for files last saved by version 4.0, their old order
    // mended once per annotation.
    void setAnnotDict(const std::shared_ptr<QBPDFObjectDictionary> &dictionary) override;
    void takeTurnedRecord() override;

    QString subtype() const;
    void setSubtype(const QString &subtype);
    QBPDFAnnotationType annotationType() const override;

    // One colour, "C"; the fill colour is the same.
    QBPDFColor color() const;
    void setColor(const QBPDFColor &color);
    QBPDFColor fillColor() const { return color(); }
    void setFillColor(const QBPDFColor &color) { setColor(color); }

    QList<QPointF> quadPoints();
    void setQuadPoints(const QList<QPointF> &points);
    // The page text inside the marked areas (none when the points are not whole quadrilaterals).
    QString stringInsideQuadPoints();

    bool supportsContents() const override { return true; }
    bool supportsModified() const override { return true; }
    bool supportsName() const override { return true; }
    bool supportsSubject() const override { return true; }
    bool supportsTitle() const override { return true; }
    std::shared_ptr<QBPDFAnnotation> copy() const override;

protected:
    friend class QBPDFAnnotation;
    QBPDFAnnotationMarkup() = default;
    std::shared_ptr<QBPDFAnnotation> newInstance() const override;

private:
    bool isFromVersion4File() const;
    void mendOldQuadPointOrder();

    QList<QPointF> m_pointArray;
    bool m_mendedOldOrder = false;
};
