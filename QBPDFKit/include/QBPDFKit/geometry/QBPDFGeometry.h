#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/geometry/QBPDFEdgeInsets.h>
#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>

// Plain geometry of PDF space, where y grows upwards. A QRectF is read as origin (x, y) and size
// (width, height), the size possibly negative; its minimum and maximum edges are those of its
// normalised form. Qt's top()/bottom() assume y downwards and are not used for PDF geometry.
// A QTransform is the affine (a b c d tx ty) = (m11 m12 m21 m22 dx dy), mapping (x, y) to
// (a·x + c·y + tx, b·x + d·y + ty). All functions are pure and thread-safe.

// Finite: neither NaN nor infinite.
QBPDFKIT_EXPORT bool QBPDFCGFloatIsValid(double value);
QBPDFKIT_EXPORT bool QBPDFCGPointIsValid(QPointF point);
QBPDFKIT_EXPORT bool QBPDFCGPointIsValid(double x, double y);

namespace qbpdf {

// Edges and centre of a rectangle; the edges are those of its normalised form.
QBPDFKIT_EXPORT double minX(const QRectF &rect);
QBPDFKIT_EXPORT double maxX(const QRectF &rect);
QBPDFKIT_EXPORT double midX(const QRectF &rect);
QBPDFKIT_EXPORT double minY(const QRectF &rect);
QBPDFKIT_EXPORT double maxY(const QRectF &rect);
QBPDFKIT_EXPORT double midY(const QRectF &rect);

} // namespace qbpdf

// Width and height made non-negative by moving the origin.
QBPDFKIT_EXPORT QRectF QBPDFNormalizeRect(const QRectF &rect);

namespace qbpdf {

// Whether the rectangles overlap or touch: sharing only an edge counts (QRectF::intersects
// would say no).
QBPDFKIT_EXPORT bool rectsMeet(const QRectF &a, const QRectF &b);

// Each coordinate rounded as numbers are written into PDF: to six decimals, with values
// strictly between -0.000001 and 0.000001 made 0.
QBPDFKIT_EXPORT QPointF CGRoundedPoint(QPointF point);
QBPDFKIT_EXPORT QRectF CGRoundedRect(const QRectF &rect);

QBPDFKIT_EXPORT QPointF CGPointTranslatedBy(QPointF point, double dx, double dy);

// With exactly four points (a quadrilateral), the smallest rectangle holding them; otherwise the
// zero rectangle.
QBPDFKIT_EXPORT QRectF CGRectFromNSPointArray(const QList<QPointF> &points);
// One bounding rectangle per group of four points; empty unless the count is a multiple of four.
QBPDFKIT_EXPORT QList<QRectF> CGRectArrayFromNSPointArray(const QList<QPointF> &points);

// The size as it is when its aspect matches the reference's in whole percent, otherwise with
// width and height exchanged (a landscape size against a portrait reference and vice versa).
QBPDFKIT_EXPORT QSizeF AdjustOrientationOfSizeBasedOnSize(QSizeF size, QSizeF reference);

} // namespace qbpdf

// Insets given in PDF /RD order.
QBPDFKIT_EXPORT QBPDFEdgeInsets QBPDFMakeEdgeInsets(double left, double bottom, double right, double top);
// The rectangle shrunk by the insets: origin (x + left, y + bottom), size (width - left - right,
// height - top - bottom).
QBPDFKIT_EXPORT QRectF QBPDFRectFromRectAndEdgeInsets(const QRectF &rect, const QBPDFEdgeInsets &insets);
// The insets that shrink `outer` to `inner`.
QBPDFKIT_EXPORT QBPDFEdgeInsets QBPDFEdgeInsetsFromOutAndInnerRect(const QRectF &outer, const QRectF &inner);

namespace qbpdf {

// "a b c d tx ty", each number with six decimals and a point whatever the locale.
QBPDFKIT_EXPORT QString NSStringFromCGAffineTransform(const QTransform &transform);
// Reads up to six numbers into a b c d tx ty, skipping white space before each and stopping
// where no number can be read; the entries not read keep the identity's values.
QBPDFKIT_EXPORT QTransform CGAffineTransformFromNSString(const QString &text);

// The text form of a rectangle, "{{x, y}, {width, height}}", numbers written shortest and
// locale-independent.
QBPDFKIT_EXPORT QString stringFromRect(const QRectF &rect);
// The first four numbers found in the text as x, y, width and height; missing ones are 0.
QBPDFKIT_EXPORT QRectF NSRectFromString(const QString &text);

// Conversions between PDF arrays and geometry. Arrays are read through arrayValue(), so a
// missing array (nullptr) or another kind of object reads as no elements; an element that is no
// number counts as 0. New arrays are direct arrays of reals.

// With at least four elements, the normalised rectangle of corners (x1 y1) and (x2 y2) given by
// the first four; otherwise the zero rectangle.
QBPDFKIT_EXPORT QRectF CGRectFromPDFArray(const QBPDFObjectPtr &array);

} // namespace qbpdf

// [x y x+width y+height], not normalised.
QBPDFKIT_EXPORT std::shared_ptr<QBPDFObjectArray> QBPDFObjectArrayFromRect(const QRectF &rect);
// [a b c d tx ty].
QBPDFKIT_EXPORT std::shared_ptr<QBPDFObjectArray> QBPDFObjectArrayFromTransform(const QTransform &transform);

namespace qbpdf {

// With exactly six elements, the transform [a b c d tx ty]; otherwise the identity.
QBPDFKIT_EXPORT QTransform CGAffineTransformFromQBPDFObjectArray(const QBPDFObjectPtr &array);
// The numbers taken in pairs as points, in order; an odd last number is left out.
QBPDFKIT_EXPORT QList<QPointF> NSArrayFromPDFArrayPoints(const QBPDFObjectPtr &array);

} // namespace qbpdf

// [x1 y1 x2 y2 ...] bound to the document.
QBPDFKIT_EXPORT std::shared_ptr<QBPDFObjectArray> QBPDFArrayPointsFromNSArray(const QList<QPointF> &points,
                                                              const std::shared_ptr<qbpdf::IndirectObjectHolder> &document);
// [left bottom right top], the order of an annotation's /RD entry.
QBPDFKIT_EXPORT std::shared_ptr<QBPDFObjectArray> QBPDFArrayFromEdgeInsets(const QBPDFEdgeInsets &insets);
// With exactly four elements, [left bottom right top]; otherwise all insets 0.
QBPDFKIT_EXPORT QBPDFEdgeInsets QBPDFEdgeInsetsFromPDFArray(const QBPDFObjectPtr &array);
