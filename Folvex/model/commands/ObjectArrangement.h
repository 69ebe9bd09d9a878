#pragma once

#include <QList>
#include <memory>

class RZPDFImprint;

// Stacking orders of a page's objects (first drawn first), computed as new lists: the page
// takes them whole. Every rule works within the layer of the last given object and leaves the
// other objects in their order. Objects not in the list are ignored.
namespace ObjectArrangement {
using List = QList<std::shared_ptr<RZPDFImprint>>;

// The given objects in their order in `list`, lowest first.
List documentOrder(const List &list, const List &items);
// To the top of the layer, in their former relative order.
List toFront(const List &list, const List &items);
// To the bottom of the layer, in their former relative order.
List toBack(const List &list, const List &items);
// One place up each, the topmost first; one directly under another moved one stays under it.
List forward(const List &list, const List &items);
// One place down each, the lowest first.
List backward(const List &list, const List &items);
}
