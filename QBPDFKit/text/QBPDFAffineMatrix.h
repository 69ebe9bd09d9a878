#pragma once

#include <QTransform>

// The six numbers of an affine matrix and the kind of transformation QTransform sees in them,
// for placing text on every text operator without QTransform's out-of-line calls and nine-number
// copies. Products give QTransform's results bit for bit: they follow its rules, where a factor
// that moves nothing is passed through as it is, and the terms that the factors' kinds make zero
// are left out (a kind counts numbers within 1e-12 of the identity's as the identity's).
struct QBPDFAffineMatrix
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
    static QBPDFAffineMatrix of(const QTransform &matrix);
    // As QTransform(m11, m12, m21, m22, dx, dy) would be.
    static QBPDFAffineMatrix withValues(double m11, double m12, double m21, double m22, double dx, double dy);
    // As QTransform::fromTranslate, whose kind is exact: any move other than 0 counts.
    static QBPDFAffineMatrix translation(double dx, double dy);
    // The matrix without its translation.
    QBPDFAffineMatrix linear() const { return withValues(m11, m12, m21, m22, 0, 0); }
    // This matrix applied first, then `other`.
    QBPDFAffineMatrix operator*(const QBPDFAffineMatrix &other) const;
};
