#pragma once

#include <QBPDFKit/graphics/QBPDFColor.h>

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <array>
#include <optional>

class QBPDFAnnotationStamp;
class QPainter;

// Draws a rubber stamp as a one-page PDF: a dynamic stamp (a label over a line naming the
// author and the date), a sign-here tag pointing left, a standard business stamp (one large
// label), and the accepted and rejected sign-here marks. The outline is filled with a
// gradient from the light to the medium shade of the stamp colour and stroked in its dark
// shade; the drawing turns by rotationDegrees about its lower-left corner. Drawing sets the
// stamp's "C" to the medium shade. Only colours 0-5 have shades: other stamps are not drawn.
// One drawing per renderer; main thread.
class QBPDFAnnotationStampRenderer
{
public:
    QBPDFAnnotationStampRenderer();

    // Empty for a stamp it cannot draw (family 0, colour without shades, a user-defined
    // stamp of another type).
    QByteArray pdfDataForStamp(QBPDFAnnotationStamp &stamp);
    QByteArray pdfDataForDynamicStamp(QBPDFAnnotationStamp &stamp, const QString &labelText);
    QByteArray pdfDataForSignHereStamp(QBPDFAnnotationStamp &stamp, const QString &labelText);
    QByteArray pdfDataForStandardBusinessStamp(QBPDFAnnotationStamp &stamp, const QString &labelText);
    QByteArray pdfDataForSignHereIconStamp(QBPDFAnnotationStamp &stamp);
    // A rotation about the bounds' origin (y up); the identity for 0 degrees.
    QTransform rotationTransformWithBounds(const QRectF &bounds) const;

    double rotationDegrees() const { return m_rotationDegrees; }
    void setRotationDegrees(double degrees) { m_rotationDegrees = degrees; }

    // The shades of a stamp colour; none outside 0-5.
    static std::optional<QColor> darkColor(quint64 stampColor);
    static std::optional<QColor> mediumColor(quint64 stampColor);
    static std::optional<QColor> lightColor(quint64 stampColor);

private:
    enum class Outline { Rounded, Pointing };
    struct TextBox
    {
        QString text;
        QFont font;
        QColor color;
        QPointF origin; // lower-left corner, y up
    };
    struct Drawing
    {
        QSizeF size;
        Outline outline = Outline::Rounded;
        QList<TextBox> texts;
        // A mark drawn inside the outline instead of text (the sign-here marks).
        std::optional<QPainterPath> mark;
    };

    static QSizeF measured(const QString &text, const QFont &font);
    static QPainterPath outlinePath(Outline outline, const QRectF &rect);
    QByteArray draw(QBPDFAnnotationStamp &stamp, const Drawing &drawing);
    void paint(QPainter &painter, quint64 color, const Drawing &drawing) const;

    QFont m_largeFont;
    QFont m_mediumFont;
    QFont m_smallFont;
    QFont m_thinFont;
    double m_rotationDegrees = 0;
};
