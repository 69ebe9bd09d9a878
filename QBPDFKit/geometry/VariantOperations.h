#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>
#include <QVariant>

// Geometry boxed in a QVariant (QVariant::fromValue) so that lists and maps can hold it. Reading
// a box as another kind than it holds gives the zero value of that kind (the identity for a
// transform), never a converted one.

namespace qbpdf {

QPointF CGPointValue(const QVariant &box);
QSizeF CGSizeValue(const QVariant &box);
QRectF CGRectValue(const QVariant &box);
QTransform CGAffineTransformValue(const QVariant &box);

} // namespace qbpdf
