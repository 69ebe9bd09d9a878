#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/annotations/QBPDFAnnotationWithAppearance.h>

#include <QStringList>
#include <functional>

class QPainter;

using QBPDFStampType = quint8;
using QBPDFStampFamily = quint8;
using QBPDFStampColor = quint64;

// A rubber stamp ("Stamp"): a standard stamp of a family (dynamic, sign-here, standard business)
// or a user-defined one, in a stamp colour. Whenever its text, date, author, type or colour
// changes it is drawn again by the stamp renderer, and the drawn page becomes its normal
// appearance, the annotation taking the drawn size. Reading a stamp never redraws it.
// The private key "FolvexStampColor" (a colour name) overrides the colour the type implies.
// Main thread.
class QBPDFKIT_EXPORT QBPDFAnnotationStamp : public QBPDFAnnotationWithAppearance
{
public:
    static constexpr QBPDFStampColor kColorUndefined = 7;
    static constexpr QBPDFStampFamily kFamilyUserDefined = 4;

    // The code tables; names and codes outside them give "Undefined", type and family 0, colour 7.
    static QString nameForStampType(QBPDFStampType type);
    static QBPDFStampType stampTypeForName(const QString &name);
    static QString localizedNameForStampType(QBPDFStampType type);
    static QString nameForStampColor(QBPDFStampColor color);
    static QBPDFStampColor stampColorForName(const QString &name);
    static QString localizedNameForStampColor(QBPDFStampColor color);
    static QBPDFStampColor stampColorForType(QBPDFStampType type);
    static QString nameForStampFamily(QBPDFStampFamily family);
    static QBPDFStampFamily stampFamilyForName(const QString &name);
    static QString localizedNameForStampFamily(QBPDFStampFamily family);
    static QBPDFStampFamily stampFamilyForType(QBPDFStampType type);
    // The family's type names grouped by colour (purple, salmon, yellow, green, blue, red,
    // custom, undefined), by display name inside a group; none for a code with no entry.
    static std::optional<QStringList> namesForStampFamily(QBPDFStampFamily family);

    // The shade a stamp of the colour draws its border (and most text) in; none for colours
    // the renderer has no shades for (6, 7 and beyond).
    static std::optional<QBPDFColor> inkColorForStampColor(QBPDFStampColor color);

    static std::shared_ptr<QBPDFAnnotationStamp> annotationWithDictionary(
        const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const std::shared_ptr<QBPDFPage> &page);
    // A new stamp at the rectangle's origin, drawn at once unless its type is 0 or its colour
    // undefined.
    static std::shared_ptr<QBPDFAnnotationStamp> annotationWithContents(const QString &contents, const QRectF &rect,
                                                                        QBPDFStampType stampType, const QString &title,
                                                                        const std::shared_ptr<QBPDFPage> &page);

    void setAnnotDict(const std::shared_ptr<QBPDFObjectDictionary> &dictionary) override;

    QString subtype() const { return QStringLiteral("Stamp"); }
    QBPDFStampType stampType() const { return m_stampType; }
    QBPDFStampColor stampColor() const { return m_stampColor; }
    QBPDFStampFamily stampFamily() const { return stampFamilyForType(m_stampType); }
    // Only a user-defined stamp with a colour takes a user-defined type (35, 36, 37).
    void setStampType(QBPDFStampType type);
    // Only a user-defined stamp takes a colour; a defined one is written and drawn.
    void setStampColor(QBPDFStampColor color);
    double rotationDegrees() const { return m_rotationDegrees; }
    // Takes effect at the next rerender.
    void setRotationDegrees(double degrees) { m_rotationDegrees = degrees; }
    bool skipRendering() const { return m_skipRendering; }
    void setSkipRendering(bool skip) { m_skipRendering = skip; }

    // The base setters, then a redraw.
    void setContents(const QString &contents) override;
    void setModified(const QDateTime &date);
    void setTitle(const QString &title);

    // Draws the stamp again; keeps the appearance it had when the renderer draws nothing.
    void rerender();
    // Makes page 1 of `drawn` the normal appearance and the annotation its size.
    void update(const std::shared_ptr<QBPDFDocument> &drawn);
    // Replaces the appearance with what `draw` paints in page coordinates over the
    // annotation's rectangle; without a drawing "AP" is removed.
    void renderStampAppearance(const std::function<void(QPainter &)> &draw);
    QByteArray pdfDataForAppearance() { return QBPDFAnnotation::pdfDataForAppearance(QStringLiteral("N")); }

    QBPDFAnnotationType annotationType() const override { return QBPDFAnnotationTypeStamp; }
    bool supportsContents() const override { return true; }
    bool supportsModified() const override { return true; }
    bool supportsName() const override { return true; }
    bool supportsSubject() const override { return true; }
    bool supportsTitle() const override { return true; }
    bool supportsColor() const override { return true; }
    std::shared_ptr<QBPDFAnnotation> copy() const override;

protected:
    friend class QBPDFAnnotation;
    QBPDFAnnotationStamp() = default;
    std::shared_ptr<QBPDFAnnotation> newInstance() const override;

private:
    bool drawable() const { return m_stampType != 0 && m_stampColor != kColorUndefined; }
    void rerenderIfDrawable();

    bool m_skipRendering = false;
    QBPDFStampType m_stampType = 0;
    QBPDFStampColor m_stampColor = kColorUndefined;
    double m_rotationDegrees = 0;
};
