#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>
#include <QVariant>

// Geometry boxed in a QVariant so that lists and maps can hold it. Reading a box as another kind
// than it holds gives the zero value of that kind (the identity for a transform), never a
// converted one.

QBPDFKIT_EXPORT QVariant valueWithCGPoint(QPointF point);
QBPDFKIT_EXPORT QVariant valueWithCGSize(QSizeF size);
QBPDFKIT_EXPORT QVariant valueWithCGRect(const QRectF &rect);
QBPDFKIT_EXPORT QVariant valueWithCGAffineTransform(const QTransform &transform);

QBPDFKIT_EXPORT QPointF CGPointValue(const QVariant &box);
QBPDFKIT_EXPORT QSizeF CGSizeValue(const QVariant &box);
QBPDFKIT_EXPORT QRectF CGRectValue(const QVariant &box);
QBPDFKIT_EXPORT QTransform CGAffineTransformValue(const QVariant &box);
