/*
 * Boxes points, sizes, rectangles and transforms in a QVariant and reads them back, so that
 * valueWithCGPoint is undone by CGPointValue, and likewise for the other kinds.
 */
#include <QBPDFKit/geometry/QBPDFVariantOperations.h>

namespace {

template <typename T>
T held(const QVariant &box, T fallback = T())
{
    // The types must match exactly, without QVariant's own conversions: a box holding a QPoint
    // gives (0, 0) from CGPointValue.
    return box.metaType() == QMetaType::fromType<T>() ? box.value<T>() : fallback;
}

} // namespace

QVariant valueWithCGPoint(QPointF point)
{
    return QVariant::fromValue(point);
}

QVariant valueWithCGSize(QSizeF size)
{
    return QVariant::fromValue(size);
}

QVariant valueWithCGRect(const QRectF &rect)
{
    return QVariant::fromValue(rect);
}

QVariant valueWithCGAffineTransform(const QTransform &transform)
{
    return QVariant::fromValue(transform);
}

QPointF CGPointValue(const QVariant &box)
{
    return held<QPointF>(box);
}

QSizeF CGSizeValue(const QVariant &box)
{
    return held<QSizeF>(box, QSizeF(0, 0)); // QSizeF() is the invalid size (-1, -1)
}

QRectF CGRectValue(const QVariant &box)
{
    return held<QRectF>(box);
}

QTransform CGAffineTransformValue(const QVariant &box)
{
    return held<QTransform>(box);
}
