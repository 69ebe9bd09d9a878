/*
 * Copies the six affine numbers of a QTransform and tags them with a kind taken from Qt's own
 * classification; rotation, shear and projection all become General.
 */
#include <QBPDFKit/geometry/AffineMatrix.h>

qbpdf::AffineMatrix qbpdf::AffineMatrix::of(const QTransform &matrix)
{
    qbpdf::AffineMatrix m{matrix.m11(), matrix.m12(), matrix.m21(), matrix.m22(), matrix.dx(), matrix.dy()};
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
    default:
        m.kind = General;
        break;
    }
    return m;
}
