#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>
#include <QVariant>

// Geometry boxed in a QVariant (QVariant::fromValue) so that lists and maps can hold it. Reading
// a box as another kind than it holds gives the zero value of that kind (the identity for a
// transform), never a converted one.

namespace qbpdf {

QBPDFKIT_EXPORT QPointF CGPointValue(const QVariant &box);
QBPDFKIT_EXPORT QSizeF CGSizeValue(const QVariant &box);
QBPDFKIT_EXPORT QRectF CGRectValue(const QVariant &box);
QBPDFKIT_EXPORT QTransform CGAffineTransformValue(const QVariant &box);

} // namespace qbpdf
