#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

// What the application draws for an annotation: a one-page PDF the size of the annotation's
// rectangle, drawn with Qt's PDF writer, for the engine to lift into the appearance.
struct AnnotationDrawing
{
    // The font that text boxes are drawn in.
    static inline const QString kFontName = QStringLiteral("Helvetica");
    static constexpr double kFontSize = 12;

    QString kind;
    // In page space (y up).
    QRectF rect;
    // The box that text boxes and callouts draw their text in, in page space.
    QRectF textRect;
    QColor color;
    // Line ends, ink stroke, vertices or a callout's leader line in page space.
    QList<QPointF> points;
    QString text;

    // The PDF bytes; empty when the kind draws nothing.
    QByteArray draw() const;
};
