/*
 * Computes new stacking orders without touching the page. Each rule first passes the given objects
 * through documentOrder, which drops strangers and repeats, then moves them one at a time in a
 * copy of the list. The bound they may reach comes from the unchanged list and the layer of the
 * last given object.
 */
#include "model/commands/ObjectArrangement.h"

#include "model/imprints/RZPDFImprint.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <utility>
#include <vector>

namespace ObjectArrangement {

namespace {

// The last index of a member of `layer`; -1 when none.
qsizetype topOfLayer(const List &list, qint32 layer)
{
    for (qsizetype index = list.size() - 1; index >= 0; --index)
        if (list.at(index)->layer() == layer)
            return index;
    return -1;
}

qsizetype bottomOfLayer(const List &list, qint32 layer)
{
    // The 0 for a layer without members is a usable insertion index, so callers need no special
    // case.
    for (qsizetype index = 0; index < list.size(); ++index)
        if (list.at(index)->layer() == layer)
            return index;
    return 0;
}

// Moves `item` from where it is to `index` (counted in the list without it).
void moveTo(List &list, const std::shared_ptr<RZPDFImprint> &item, qsizetype index)
{
    // Removal comes first, so the index counts the remaining objects; the clamp also turns the -1
    // of an empty layer into the front of the list.
    list.removeOne(item);
    list.insert(std::clamp<qsizetype>(index, 0, list.size()), item);
}

} // namespace

List documentOrder(const List &list, const List &items)
{
    // Places looked up once, so that selecting all of a crowded page stays linear.
    QHash<const RZPDFImprint *, qsizetype> places;
    places.reserve(list.size());
    for (qsizetype index = 0; index < list.size(); ++index)
        places.insert(list.at(index).get(), index);
    std::vector<std::pair<qsizetype, std::shared_ptr<RZPDFImprint>>> present;
    QSet<const RZPDFImprint *> seen;
    for (const auto &item : items) {
        // An object given twice is taken once; one that is not in the list is dropped.
        const auto place = places.constFind(item.get());
        if (place != places.cend() && !seen.contains(item.get())) {
            seen.insert(item.get());
            present.emplace_back(*place, item);
        }
    }
    std::sort(present.begin(), present.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    List ordered;
    ordered.reserve(qsizetype(present.size()));
    for (const auto &[place, item] : present)
        ordered.append(item);
    return ordered;
}

// Moving the lowest first to the same bound keeps their order: with A B C D and A, B given, the
// bound is 3, A gives B C D A, then B gives C D A B.
List toFront(const List &list, const List &items)
{
    const List moving = documentOrder(list, items);
    if (moving.isEmpty())
        return list;
    List result = list;
    const qsizetype bound = topOfLayer(list, items.last()->layer());
    for (const auto &item : moving)
        moveTo(result, item, bound);
    return result;
}

// The mirror of toFront, so the topmost goes first: with A B C D and C, D given, D gives D A B C,
// then C gives C D A B.
List toBack(const List &list, const List &items)
{
    List moving = documentOrder(list, items);
    if (moving.isEmpty())
        return list;
    List result = list;
    const qsizetype bound = bottomOfLayer(list, items.last()->layer());
    std::reverse(moving.begin(), moving.end());
    for (const auto &item : moving)
        moveTo(result, item, bound);
    return result;
}

// Topmost first, so that a neighbour has made room before the next one moves: with A B C D and B,
// C given, C gives A B D C, then B gives A D B C. With C, D given D is at the bound, and C stays
// because the object above it is also moving; without that check the two would swap.
List forward(const List &list, const List &items)
{
    List moving = documentOrder(list, items);
    if (moving.isEmpty())
        return list;
    List result = list;
    const qsizetype bound = topOfLayer(list, items.last()->layer());
    std::reverse(moving.begin(), moving.end());
    for (const auto &item : moving) {
        const qsizetype at = result.indexOf(item);
        if (at < bound && !moving.contains(result.at(at + 1)))
            moveTo(result, item, at + 1);
    }
    return result;
}

// Lowest first for the same reason: with A B C D and B, C given, B gives B A C D, then C gives B C
// A D. With A, B given neither moves.
List backward(const List &list, const List &items)
{
    const List moving = documentOrder(list, items);
    if (moving.isEmpty())
        return list;
    List result = list;
    const qsizetype bound = bottomOfLayer(list, items.last()->layer());
    for (const auto &item : moving) {
        const qsizetype at = result.indexOf(item);
        if (at > bound && !moving.contains(result.at(at - 1)))
            moveTo(result, item, at - 1);
    }
    return result;
}

} // namespace ObjectArrangement
