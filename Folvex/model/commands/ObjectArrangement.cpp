#include "model/commands/ObjectArrangement.h"

#include "model/imprints/RZPDFImprint.h"

#include <algorithm>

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
    for (qsizetype index = 0; index < list.size(); ++index)
        if (list.at(index)->layer() == layer)
            return index;
    return 0;
}

// Moves `item` from where it is to `index` (counted in the list without it).
void moveTo(List &list, const std::shared_ptr<RZPDFImprint> &item, qsizetype index)
{
    list.removeOne(item);
    list.insert(std::clamp<qsizetype>(index, 0, list.size()), item);
}

} // namespace

List documentOrder(const List &list, const List &items)
{
    List present;
    for (const auto &item : items)
        if (list.contains(item) && !present.contains(item))
            present.append(item);
    std::stable_sort(present.begin(), present.end(),
                     [&list](const auto &a, const auto &b) { return list.indexOf(a) < list.indexOf(b); });
    return present;
}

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
