/*
 * Converts between PDF number arrays and Qt points, and scales such points when an annotation's
 * rectangle is resized.
 */
#include "annotations/PointArrays.h"
#include "document/QBPDFDocumentDetail.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectReal.h>

namespace qbpdf {

QList<QPointF> pointsFromArray(const QBPDFObjectPtr &array)
{
    const QBPDFObjectPtr resolved = array ? array->resolvedObject() : nullptr;
    if (!resolved || resolved->objectType() != QBPDFObjectTypeArray)
        return {};
    QList<double> numbers;
    for (const QBPDFObjectPtr &element : resolved->arrayValue()) {
        // Elements that are no numbers are dropped before pairing, so the numbers after them move
        // up.
        if (const auto value = element ? element->asNumber() : std::nullopt)
            numbers.append(*value);
    }
    QList<QPointF> points;
    // The test on i + 1 leaves out an unpaired last number: 1 2 3 4 5 gives (1, 2) and (3, 4).
    for (qsizetype i = 0; i + 1 < numbers.size(); i += 2)
        points.append(QPointF(numbers[i], numbers[i + 1]));
    return points;
}

std::shared_ptr<QBPDFObjectArray> arrayFromPoints(const QList<QPointF> &points,
                                                  const std::shared_ptr<QBPDFDocument> &document)
{
    QBPDFArrayList elements;
    elements.reserve(points.size() * 2);
    for (const QPointF &point : points) {
        elements.append(QBPDFMakeReal(point.x()));
        elements.append(QBPDFMakeReal(point.y()));
    }
    return document ? QBPDFMakeArrayWithDocument(elements, qbpdf::objectHolder(document)) : QBPDFMakeArray(elements);
}

std::shared_ptr<QBPDFObjectArray> arrayOfReals(const QList<double> &numbers)
{
    QBPDFArrayList elements;
    for (const double number : numbers)
        elements.append(QBPDFMakeReal(number));
    return QBPDFMakeArray(elements);
}

}

namespace qbpdf {

QTransform resizeTransform(const QRectF &from, QSizeF size)
{
    const double sx = from.width() != 0 ? size.width() / from.width() : 1.0;
    const double sy = from.height() != 0 ? size.height() / from.height() : 1.0;
    // Qt applies the left factor first: move the corner to the origin, scale, move back. With a
    // corner at (10, 20), a width of 100 and a height of 50, resizing to 200 by 50 gives factors 2
    // and 1, so (60, 30) becomes (50, 10), (100, 10) and finally (110, 30).
    return QTransform::fromTranslate(-from.x(), -from.y()) * QTransform::fromScale(sx, sy)
           * QTransform::fromTranslate(from.x(), from.y());
}

QList<QPointF> transformedPoints(const QList<QPointF> &points, const QTransform &transform)
{
    QList<QPointF> mapped;
    mapped.reserve(points.size());
    for (const QPointF &point : points)
        mapped.append(transform.map(point));
    return mapped;
}

}
