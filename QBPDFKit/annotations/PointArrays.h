#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QTransform>

namespace qbpdf {

// The numbers of an array (a reference to one resolved) read as x y pairs; an odd last number
// and anything that is no number are left out.
QList<QPointF> pointsFromArray(const QBPDFObjectPtr &array);
// The points as a flat array of reals x1 y1 x2 y2 …, bound to `document` (none for a direct one).
std::shared_ptr<QBPDFObjectArray> arrayFromPoints(const QList<QPointF> &points,
                                                  const std::shared_ptr<QBPDFDocument> &document = nullptr);
// The numbers as an array of reals.
std::shared_ptr<QBPDFObjectArray> arrayOfReals(const QList<double> &numbers);

}

namespace qbpdf {

// The transform that scales points about the lower-left corner of `from` to a rectangle of
// `size` there; the identity along an axis whose current extent is 0, so points stay finite.
QTransform resizeTransform(const QRectF &from, QSizeF size);
// Every point mapped through the transform.
QList<QPointF> transformedPoints(const QList<QPointF> &points, const QTransform &transform);

}
