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
    QString kind;
    // In page space (y up).
    QRectF rect;
    QColor color;
    // Line ends, ink stroke or vertices in page space.
    QList<QPointF> points;
    QString text;

    // The PDF bytes; empty when the kind draws nothing.
    QByteArray draw() const;
};
