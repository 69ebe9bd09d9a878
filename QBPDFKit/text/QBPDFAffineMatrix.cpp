/*
 * Builds affine matrices and multiplies them by the shortest formula their kinds allow. The
 * factories set the kind along with the numbers, and the product trusts it, so numbers changed by
 * hand need a new kind. Points are row vectors: the left factor acts first, and its translation
 * passes through the right one.
 */
#include "text/QBPDFAffineMatrix.h"

#include <algorithm>
#include <cmath>

namespace {

bool nearZero(double value)
{
    return std::abs(value) <= 1e-12;
}

// Tests from the most general kind down, since a kind may include the simpler ones: a scale of 2
// with a move of 5 is Scale. NaN fails nearZero and so counts as a difference.
QBPDFAffineMatrix::Kind kindOf(const QBPDFAffineMatrix &m)
{
    if (!nearZero(m.m12) || !nearZero(m.m21))
        return QBPDFAffineMatrix::General;
    if (!nearZero(m.m11 - 1) || !nearZero(m.m22 - 1))
        return QBPDFAffineMatrix::Scale;
    if (!nearZero(m.dx) || !nearZero(m.dy))
        return QBPDFAffineMatrix::Translate;
    return QBPDFAffineMatrix::None;
}

} // namespace

QBPDFAffineMatrix QBPDFAffineMatrix::of(const QTransform &matrix)
{
    QBPDFAffineMatrix m{matrix.m11(), matrix.m12(), matrix.m21(), matrix.m22(), matrix.dx(), matrix.dy()};
    switch (matrix.type()) {
    case QTransform::TxNone:
        m.kind = None;
        break;
    case QTransform::TxTranslate:
        m.kind = Translate;
        break;
    case QTransform::TxScale:
        m.kind = Scale;
        break;
    // Rotation and shear both land here.
    default:
        m.kind = General;
        break;
    }
    return m;
}

QBPDFAffineMatrix QBPDFAffineMatrix::withValues(double m11, double m12, double m21, double m22, double dx, double dy)
{
    QBPDFAffineMatrix m{m11, m12, m21, m22, dx, dy};
    m.kind = kindOf(m);
    return m;
}

// Here a move of 1e-13 gives Translate, where withValues would give None.
QBPDFAffineMatrix QBPDFAffineMatrix::translation(double dx, double dy)
{
    QBPDFAffineMatrix m;
    m.dx = dx;
    m.dy = dy;
    m.kind = dx == 0 && dy == 0 ? None : Translate;
    return m;
}

QBPDFAffineMatrix QBPDFAffineMatrix::operator*(const QBPDFAffineMatrix &other) const
{
    if (other.kind == None)
        return *this;
    if (kind == None)
        return other;
    QBPDFAffineMatrix product;
    // The larger kind covers both factors, as the enum ascends. A move by (3, 4) times a scale of
    // 2 takes the Scale branch and gives dx 6 and dy 8; the other way round, the move stays (3,
    // 4).
    switch (std::max(kind, other.kind)) {
    case None:
        break;
    case Translate:
        product.dx = dx + other.dx;
        product.dy = dy + other.dy;
        break;
    case Scale:
        product.m11 = m11 * other.m11;
        product.m22 = m22 * other.m22;
        product.dx = dx * other.m11 + other.dx;
        product.dy = dy * other.m22 + other.dy;
        break;
    case General:
        product.m11 = m11 * other.m11 + m12 * other.m21;
        product.m12 = m11 * other.m12 + m12 * other.m22;
        product.m21 = m21 * other.m11 + m22 * other.m21;
        product.m22 = m21 * other.m12 + m22 * other.m22;
        product.dx = dx * other.m11 + dy * other.m21 + other.dx;
        product.dy = dx * other.m12 + dy * other.m22 + other.dy;
        break;
    }
    // Worked out again because factors can cancel: a scale of 2 times a scale of 0.5 is None.
    product.kind = kindOf(product);
    return product;
}
