#pragma once

#include <QTransform>

// A PDF matrix [a b c d tx ty] as its six numbers. Content elements hold matrices by the
// thousand; QTransform keeps nine numbers and a type cache, two thirds more.
struct QBPDFAffineTransform
{
    double a = 1;
    double b = 0;
    double c = 0;
    double d = 1;
    double tx = 0;
    double ty = 0;

    QBPDFAffineTransform() = default;
    QBPDFAffineTransform(double a, double b, double c, double d, double tx, double ty)
        : a(a), b(b), c(c), d(d), tx(tx), ty(ty)
    {
    }
    explicit QBPDFAffineTransform(const QTransform &t) : a(t.m11()), b(t.m12()), c(t.m21()), d(t.m22()), tx(t.dx()), ty(t.dy())
    {
    }

    QTransform toTransform() const { return QTransform(a, b, c, d, tx, ty); }

    friend bool operator==(const QBPDFAffineTransform &, const QBPDFAffineTransform &) = default;
};
