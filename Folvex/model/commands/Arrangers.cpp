/*
 * Works out how far to move each object so that a selection lines up or is evenly spaced; nothing
 * is moved here. Both functions return offsets in the order of the objects given, and an empty
 * list when there is nothing to do. Intermediate positions are rounded to float, while single sums
 * are done in double.
 */
#include "model/commands/Arrangers.h"

#include <algorithm>
#include <numeric>

namespace Arrangers {

namespace {

bool movesX(Alignment alignment)
{
    return alignment == Alignment::left || alignment == Alignment::right || alignment == Alignment::vertical;
}

// Gives the one coordinate that an alignment compares: an edge, or the centre for the two middle
// alignments. QRectF's top() is the smallest y, thus the lower edge here.
double measured(const Extent &object, Alignment alignment)
{
    switch (alignment) {
    case Alignment::left:
        return object.bounds.left();
    case Alignment::right:
        return object.bounds.right();
    case Alignment::top:
        return object.bounds.bottom(); // y grows upwards: the top edge is the largest y
    case Alignment::bottom:
        return object.bounds.top();
    case Alignment::horizontal:
        return object.center.y();
    case Alignment::vertical:
        return object.center.x();
    }
    return 0;
}

// Measured from 0 and not from the page rectangle's own corner, so objects must be in coordinates
// that start at the page's corner. A page 600 wide gives 600 for right and 300 for the vertical
// centre line.
float pageReference(const QRectF &page, Alignment alignment)
{
    switch (alignment) {
    case Alignment::left:
    case Alignment::bottom:
        return 0;
    case Alignment::right:
        return float(page.width());
    case Alignment::top:
        return float(page.height());
    case Alignment::horizontal:
        return float(page.height() * 0.5);
    case Alignment::vertical:
        return float(page.width() * 0.5);
    }
    return 0;
}

// Needs at least one object, since it starts from the first. Edges take the outermost value;
// centres take the mean, so centres at 10, 20 and 60 give 30.
float groupReference(const QList<Extent> &objects, Alignment alignment)
{
    float reference = float(measured(objects.first(), alignment));
    float sum = 0;
    for (const Extent &object : objects) {
        const double value = measured(object, alignment);
        if (alignment == Alignment::left || alignment == Alignment::bottom)
            reference = float(std::min(double(reference), value));
        else if (alignment == Alignment::right || alignment == Alignment::top)
            reference = float(std::max(double(reference), value));
        sum = float(double(sum) + value);
    }
    if (alignment == Alignment::horizontal || alignment == Alignment::vertical)
        reference = sum / float(objects.size());
    return reference;
}

QPointF along(Axis axis, double offset)
{
    return axis == Axis::horizontal ? QPointF(offset, 0) : QPointF(0, offset);
}

} // namespace

QList<QPointF> alignOffsets(const QList<Extent> &objects, Alignment alignment, const QRectF &page)
{
    if (objects.isEmpty())
        return {};
    const float reference =
        objects.size() == 1 ? pageReference(page, alignment) : groupReference(objects, alignment);
    const Axis axis = movesX(alignment) ? Axis::horizontal : Axis::vertical;
    QList<QPointF> offsets;
    offsets.reserve(objects.size());
    for (const Extent &object : objects)
        offsets.append(along(axis, float(double(reference) - measured(object, alignment))));
    return offsets;
}

// Keeps the outer two objects in place and makes the gaps between neighbours equal. Objects are
// ordered by their centres, not their edges.
QList<QPointF> distributeOffsets(const QList<Extent> &objects, Axis axis)
{
    const qsizetype n = objects.size();
    // With fewer than three objects there is none between the outer two to move.
    if (n < 3)
        return {};
    const bool x = axis == Axis::horizontal;
    const auto low = [x](const Extent &object) { return x ? object.bounds.left() : object.bounds.top(); };
    const auto size = [x](const Extent &object) { return x ? object.bounds.width() : object.bounds.height(); };
    const auto key = [x](const Extent &object) { return float(x ? object.center.x() : object.center.y()); };

    float total = 0;
    for (const Extent &object : objects)
        total = float(double(total) + size(object));
    QList<qsizetype> order(n);
    std::iota(order.begin(), order.end(), 0);
    // Equal keys keep their selection order.
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return key(objects.at(a)) < key(objects.at(b)); });
    const Extent &first = objects.at(order.first());
    const Extent &last = objects.at(order.last());
    const float lastHigh = float(low(last) + size(last));
    // Objects at 0–10, 15–25 and 50–60 have a total size of 30, so each gap is (60 - 0 - 30) / 2 =
    // 15. The gap turns negative when the objects need more room than there is, and they then
    // overlap evenly.
    const float gap = (lastHigh - float(low(first)) - total) / float(n - 1);

    QList<QPointF> offsets(n);
    float cursor = float(low(first));
    for (const qsizetype i : order) {
        const Extent &object = objects.at(i);
        // The first object keeps the zero offset it was created with. Writing to index i puts
        // results back in the caller's order, although the loop runs in sorted order.
        if (i != order.first())
            offsets[i] = along(axis, float(double(cursor) - low(object)));
        // Moves on to where the next object must start: in the example above, 0 + 10 + 15 = 25,
        // which shifts the middle object by 10.
        cursor = float(size(object) + double(gap) + double(cursor));
    }
    return offsets;
}

} // namespace Arrangers
