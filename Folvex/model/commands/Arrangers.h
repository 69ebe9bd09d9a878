#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>

// Where aligning and distributing move page objects: pure functions from the objects' bounds and
// centres (page space, y up) to one translation per object, in the order given. The running
// values are kept in single precision, so that the same objects always land on the same places.
namespace Arrangers {

enum class Alignment { left, right, top, bottom, horizontal, vertical };
enum class Axis { horizontal, vertical };

struct Extent
{
    // The object's outline bounds; the zero rectangle when it has no outline.
    QRectF bounds;
    QPointF center;
};

// One object lines up with the page (`page`, origin at 0, 0); two or more with each other:
// edges with the outermost edge, centres with the mean centre. Empty for no objects.
QList<QPointF> alignOffsets(const QList<Extent> &objects, Alignment alignment, const QRectF &page);

// Equal gaps between neighbours, ordered by centre; the outermost two stay. Empty for fewer
// than three objects.
QList<QPointF> distributeOffsets(const QList<Extent> &objects, Axis axis);

} // namespace Arrangers
