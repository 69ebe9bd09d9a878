/*
 * Checks the geometry that aligns and distributes objects. Each call takes extents, an outline
 * with its centre, and returns offsets in the order of the input, moving nothing itself. The y
 * axis grows upwards, so the top edge is the larger y.
 */
#include "model/commands/Arrangers.h"

#include <gtest/gtest.h>

using Arrangers::Alignment;
using Arrangers::Axis;
using Arrangers::Extent;

namespace {

Extent box(double x, double y, double width, double height)
{
    const QRectF bounds(x, y, width, height);
    return {bounds, bounds.center()};
}

} // namespace

TEST(Arrangers, AlignmentMovesToTheOutermostEdgeOrMeanCentreOrThePage)
{
    const QRectF page(0, 0, 600, 800);
    const QList<Extent> two{box(10, 100, 20, 10), box(40, 300, 40, 30)};
    struct Case
    {
        Alignment alignment;
        QList<Extent> objects;
        QList<QPointF> offsets;
    };
    // For right, the outer edge is 40 + 40 = 80, so the box ending at 30 moves by 50. A lone box
    // is measured against the page: 800 - 110 = 690 for top.
    const Case cases[] = {
        {Alignment::left, two, {{0, 0}, {-30, 0}}},
        {Alignment::right, two, {{50, 0}, {0, 0}}},
        {Alignment::top, two, {{0, 220}, {0, 0}}},
        {Alignment::bottom, two, {{0, 0}, {0, -200}}},
        // Centres at y 105 and 315 (mean 210), x 20 and 60 (mean 40).
        {Alignment::horizontal, two, {{0, 105}, {0, -105}}},
        {Alignment::vertical, two, {{20, 0}, {-20, 0}}},
        // One object goes to the page.
        {Alignment::top, {box(10, 100, 20, 10)}, {{0, 690}}},
        {Alignment::right, {box(10, 100, 20, 10)}, {{570, 0}}},
        {Alignment::horizontal, {box(10, 100, 20, 10)}, {{0, 295}}},
        {Alignment::left, {}, {}},
        // No outline: the zero rectangle.
        {Alignment::left, {Extent{}, box(40, 0, 10, 10)}, {{0, 0}, {-40, 0}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Arrangers::alignOffsets(c.objects, c.alignment, page), c.offsets) << int(c.alignment);
}

TEST(Arrangers, DistributionSharesTheFreeSpaceInCentreOrder)
{
    // Widths 10, 20, 10 at 0, 15, 90: gaps of 30, the middle one to 40.
    const QList<Extent> three{box(0, 0, 10, 5), box(15, 0, 20, 5), box(90, 0, 10, 5)};
    EXPECT_EQ(Arrangers::distributeOffsets(three, Axis::horizontal),
              (QList<QPointF>{{0, 0}, {25, 0}, {0, 0}}));
    // The selection order does not count.
    const QList<Extent> shuffled{three.at(2), three.at(0), three.at(1)};
    // The box at 15 is now last in the list, so its offset is too.
    EXPECT_EQ(Arrangers::distributeOffsets(shuffled, Axis::horizontal),
              (QList<QPointF>{{0, 0}, {0, 0}, {25, 0}}));
    // Vertically, and overlapping more than they fill: the gap is negative.
    const QList<Extent> stacked{box(0, 0, 5, 40), box(0, 10, 5, 40), box(0, 30, 5, 40)};
    // The span is 70 and the heights sum to 120, so each of the two gaps is -25 and the middle box
    // starts at 40 - 25 = 15.
    EXPECT_EQ(Arrangers::distributeOffsets(stacked, Axis::vertical),
              (QList<QPointF>{{0, 0}, {0, 5}, {0, 0}}));
    // Two objects are both outermost, so nothing lies between them to move.
    EXPECT_TRUE(Arrangers::distributeOffsets({three.at(0), three.at(1)}, Axis::horizontal).isEmpty());
}
