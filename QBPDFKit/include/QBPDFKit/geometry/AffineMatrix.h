#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QTransform>

#include <algorithm>
#include <cmath>

namespace qbpdf {
// The six numbers of an affine matrix [a b c d tx ty] and the kind of transformation QTransform
// sees in them: two thirds of a QTransform's size, which counts where content elements hold
// matrices by the thousand, and without its out-of-line calls where text is placed on every
// text operator. Products give QTransform's results bit for bit: they follow its rules, where
// a factor that moves nothing is passed through as it is, and the terms that the factors' kinds
// make zero are left out (a kind counts numbers within 1e-12 of the identity's as the
// identity's). Defined here so that the few products of a text operator are inlined.
struct QBPDFKIT_EXPORT AffineMatrix
{
    // In QTransform's order; rotation and shear multiply alike.
    enum Kind { None, Translate, Scale, General };

    double m11 = 1;
    double m12 = 0;
    double m21 = 0;
    double m22 = 1;
    double dx = 0;
    double dy = 0;
    Kind kind = None;

    // The matrix with the kind QTransform has worked out for it.
    static AffineMatrix of(const QTransform &matrix);
    // As QTransform(m11, m12, m21, m22, dx, dy) would be.
    static AffineMatrix withValues(double m11, double m12, double m21, double m22, double dx, double dy)
    {
        AffineMatrix m{m11, m12, m21, m22, dx, dy};
        m.kind = m.kindOfValues();
        return m;
    }
    // As QTransform::fromTranslate, whose kind is exact: any move other than 0 counts.
    static AffineMatrix translation(double dx, double dy)
    {
        return {1, 0, 0, 1, dx, dy, dx == 0 && dy == 0 ? None : Translate};
    }
    // The matrix without its translation.
    AffineMatrix linear() const { return withValues(m11, m12, m21, m22, 0, 0); }
    // This matrix applied first, then `other`.
    inline AffineMatrix operator*(const AffineMatrix &other) const;

private:
    static bool nearZero(double value) { return std::abs(value) <= 1e-12; }
    Kind kindOfValues() const
    {
        if (!nearZero(m12) || !nearZero(m21))
            return General;
        if (!nearZero(m11 - 1) || !nearZero(m22 - 1))
            return Scale;
        if (!nearZero(dx) || !nearZero(dy))
            return Translate;
        return None;
    }
};
} // namespace qbpdf

inline qbpdf::AffineMatrix qbpdf::AffineMatrix::operator*(const qbpdf::AffineMatrix &other) const
{
    if (other.kind == None)
        return *this;
    if (kind == None)
        return other;
    qbpdf::AffineMatrix product;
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
    product.kind = product.kindOfValues();
    return product;
}
