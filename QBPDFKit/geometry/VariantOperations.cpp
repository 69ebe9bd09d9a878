/*
 * Unboxes points, sizes, rectangles and transforms through one helper that compares the exact
 * stored type first, so an empty QVariant ends in the same fallback as a box of another kind.
 */
#include "geometry/VariantOperations.h"

namespace {

template <typename T>
T held(const QVariant &box, T fallback = T())
{
    return box.metaType() == QMetaType::fromType<T>() ? box.value<T>() : fallback;
}

} // namespace

QPointF qbpdf::CGPointValue(const QVariant &box)
{
    return held<QPointF>(box);
}

QSizeF qbpdf::CGSizeValue(const QVariant &box)
{
    return held<QSizeF>(box, QSizeF(0, 0)); // QSizeF() is the invalid size (-1, -1)
}

QRectF qbpdf::CGRectValue(const QVariant &box)
{
    return held<QRectF>(box);
}

QTransform qbpdf::CGAffineTransformValue(const QVariant &box)
{
    return held<QTransform>(box);
}
