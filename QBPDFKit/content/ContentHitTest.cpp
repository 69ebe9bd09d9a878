/*
 * Picks the smallest group of content nodes that covers a point. groupAt walks the element tree,
 * rules out most nodes with mayContain, builds a group with groupStartingAt and confirms it with
 * groupContains; isOffered then filters the candidates and groupArea ranks them. mayContain and
 * groupStartingAt use the same rules for where a group ends, so a change to one must be made in
 * the other. Groups may overlap, since an opening node inside one group can also start its own.
 */
#include "content/ContentHitTest.h"

#include <QBPDFKit/content/Node.h>
#include <QBPDFKit/content/QBPDFStreamList.h>
#include <QBPDFKit/content/QBPDFStreamStructure.h>
#include <QBPDFKit/geometry/GeometryHelpers.h>
#include <QBPDFKit/images/QBPDFImage.h>

#include <cmath>
#include <vector>

namespace qbpdf {

using Kind = QBPDFStreamElement::Kind;

namespace {

// 0 for the top structure's list; each container adds one.
int nestingDepth(const std::shared_ptr<qbpdf::Node> &node)
{
    int depth = 0;
    for (auto holder = node->holder(); holder; holder = holder->holder())
        ++depth;
    return depth;
}

// The kind is tested first because only an image element has this payload; it is read without a
// null check, so the image must be there.
bool isUnblankedImage(const QBPDFStreamElement &element)
{
    return element.kind() == Kind::image && !(*element.payloadIf<std::shared_ptr<QBPDFImage>>())->hasBeenBlankedOut();
}

} // namespace

QList<std::shared_ptr<qbpdf::Node>> ContentHitTest::groupAt(QBPDFStreamStructure &structure, QPointF point)
{
    QList<QList<std::shared_ptr<qbpdf::Node>>> candidates;
    const auto consider = [&](const qbpdf::Node &node) {
        if (!mayContain(node, point))
            return;
        const auto group = groupStartingAt(std::const_pointer_cast<qbpdf::Node>(node.shared_from_this()));
        if (!group.isEmpty() && groupContains(group, point))
            candidates.append(group);
    };
    // Every node in the tree's order, a container's content before the container; a level whose
    // bounds miss the point holds no group that covers it, so only its own node is considered.
    // The tree does not change during the walk, so it follows plain pointers.
    struct Frame
    {
        const qbpdf::Node *container;
        const qbpdf::Node *cursor;
    };
    std::vector<Frame> frames{{nullptr, structure.elements()->head().get()}};
    while (!frames.empty()) {
        const qbpdf::Node *node = frames.back().cursor;
        if (!node) {
            // This level is finished, so its container gets its turn; only the outermost frame has
            // none.
            if (const qbpdf::Node *container = frames.back().container)
                consider(*container);
            frames.pop_back();
            continue;
        }
        // The cursor must move before the push: afterwards frames.back() is the child's frame, and
        // this container would be entered again on return.
        frames.back().cursor = node->nextNode();
        auto *child = node->element().childStructureIf();
        if (child && !child->isEmpty() && containsPoint(child->bounds(), point))
            frames.push_back({node, child->elements()->head().get()});
        else
            consider(*node);
    }

    // Nested groups come before their container's in the list, so at equal area the nested one is
    // kept.
    QList<std::shared_ptr<qbpdf::Node>> chosen;
    double chosenArea = 0;
    for (const auto &candidate : std::as_const(candidates)) {
        if (!isOffered(candidate))
            continue;
        const double area = groupArea(candidate);
        // Equal areas keep the earlier group; an undefined area never wins.
        if (chosen.isEmpty() || area < chosenArea) {
            chosen = candidate;
            chosenArea = area;
        }
    }
    return chosen;
}

bool ContentHitTest::mayContain(const qbpdf::Node &start, QPointF point)
{
    // Most nodes start no group, and most groups miss the point: both are told without
    // building the group.
    const Kind kind = start.element().kind();
    // These kinds form a group of one node, so there is no walk to save. A blanked-out image
    // passes here too and is refused by groupStartingAt.
    if (kind == Kind::doX || kind == Kind::image)
        return true;
    if (kind != Kind::pushGS && kind != Kind::beginText)
        return false;
    const qbpdf::Node *previous = &start;
    for (const qbpdf::Node *current = start.nextNode(); current; current = current->nextNode()) {
        // This comes before the end check because the node that ends a group still belongs to it.
        if (current->element().contains(point))
            return true;
        const Kind before = previous->element().kind();
        const Kind now = current->element().kind();
        if ((before == Kind::beginText && now == Kind::endText) || (before == Kind::pushGS && now == Kind::popGS)
            || (before != Kind::pushGS && before != Kind::beginText))
            return false;
        previous = current;
    }
    return false;
}

// A group runs through consecutive opening nodes, the first other node and the one after it, or
// stops at a closing node right after its opener. The nodes pushGS, beginText, path, endText give
// a group of four; pushGS, popGS gives two. If the level runs out first, the group keeps what it
// has.
QList<std::shared_ptr<qbpdf::Node>> ContentHitTest::groupStartingAt(const std::shared_ptr<qbpdf::Node> &start)
{
    const QBPDFStreamElement &element = start->element();
    if (element.kind() == Kind::doX || isUnblankedImage(element))
        return {start};
    if (element.kind() != Kind::pushGS && element.kind() != Kind::beginText)
        return {};
    QList<std::shared_ptr<qbpdf::Node>> group{start};
    auto previous = start;
    for (auto current = start->next(); current; current = current->next()) {
        group.append(current);
        const Kind before = previous->element().kind();
        const Kind now = current->element().kind();
        if ((before == Kind::beginText && now == Kind::endText) || (before == Kind::pushGS && now == Kind::popGS))
            break;
        if (before != Kind::pushGS && before != Kind::beginText)
            break;
        previous = current;
    }
    return group;
}

bool ContentHitTest::groupContains(const QList<std::shared_ptr<qbpdf::Node>> &group, QPointF point)
{
    for (const auto &node : group) {
        const QBPDFStreamElement &element = node->element();
        // An image tests by its rectangle even when blanked out.
        if (element.contains(point))
            return true;
    }
    return false;
}

bool ContentHitTest::isOffered(const QList<std::shared_ptr<qbpdf::Node>> &group)
{
    if (group.isEmpty())
        return false;
    const Kind first = group.first()->element().kind();
    if (first == Kind::doX || first == Kind::image || first == Kind::markedSequence)
        return true;
    if (first == Kind::beginText)
        return nestingDepth(group.first()) < 2;
    // A group that starts with pushGS is refused as a whole when one container in it, at depth 2
    // or more, holds only paths or only text.
    for (const auto &node : group) {
        if (node->element().childStructure() && nestingDepth(node) >= 2 && holdsOnlyPathsOrOnlyText(node))
            return false;
    }
    return true;
}

// True when the visited nodes include paths but no text, or text but no paths, and no doX, image
// or markedSequence. Content with neither paths nor text gives false.
bool ContentHitTest::holdsOnlyPathsOrOnlyText(const std::shared_ptr<qbpdf::Node> &structureNode)
{
    bool textLast = false;
    bool pathLast = false;
    bool decided = false;
    structureNode->element().childStructure()->forEachRecursiveNode([&](const std::shared_ptr<qbpdf::Node> &node) {
        switch (node->element().kind()) {
        case Kind::path:
            // Sets `decided` and returns false in one expression; once set, it makes the final
            // answer false whatever the two flags say.
            if (textLast)
                return !(decided = true);
            pathLast = true;
            textLast = false;
            break;
        case Kind::beginText:
            if (pathLast)
                return !(decided = true);
            textLast = true;
            pathLast = false;
            break;
        case Kind::doX:
        case Kind::image:
        case Kind::markedSequence:
            return !(decided = true);
        default:
            break;
        }
        return true;
    });
    return !decided && (textLast || pathLast);
}

// Sums the nodes' rectangles, so overlapping parts count twice: 10 by 20 and 5 by 4 give 220.
// Nodes without bounds add nothing, and a negative width or height counts by its size.
double ContentHitTest::groupArea(const QList<std::shared_ptr<qbpdf::Node>> &group)
{
    double area = 0;
    for (const auto &node : group) {
        if (const auto rect = node->bounds(); rect && !rect->isNull())
            area += std::abs(rect->width()) * std::abs(rect->height());
    }
    return area;
}

} // namespace qbpdf
