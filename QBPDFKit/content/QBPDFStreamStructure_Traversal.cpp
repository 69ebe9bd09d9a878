/*
 * Walks, measures, copies and prunes the tree of content lists, in which a node may hold a child
 * structure with a list of its own. Downward walks follow next() and childStructure(), while
 * upward ones go through holder() or through node(), list() and streamStructure(). Bounds and
 * content paths are worked out on the first request and kept in the structure, so later calls
 * return the kept value for as long as it is set. Removal works on the list the node belongs to
 * and ends in markChanged() on that list's structure.
 */
#include <QBPDFKit/content/QBPDFStreamStructure.h>

#include <QBPDFKit/content/QBPDFStreamList.h>
#include <QBPDFKit/geometry/GeometryHelpers.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include "content/TreeHelpers.h"

#include <vector>

using Kind = QBPDFStreamElement::Kind;

QBPDFStreamStructureError::QBPDFStreamStructureError(Code code)
    : std::runtime_error("node belongs to no list"), m_code(code)
{
}

bool QBPDFStreamStructure::isEmpty()
{
    return elements()->isEmpty();
}

// Stops at the first node whose visitSubtree answers false and passes that answer on; an empty
// list answers true.
bool QBPDFStreamStructure::forEachRecursiveNode(const std::function<bool(const std::shared_ptr<qbpdf::Node> &)> &visit)
{
    for (const auto &node : elements()->nodes()) {
        if (!node->visitSubtree(visit))
            return false;
    }
    return true;
}

std::shared_ptr<QBPDFObjectStream> QBPDFStreamStructure::stream()
{
    return QBPDFMakeStreamByDeflating(streamData());
}

// Works bottom-up: a child's frame runs to the end of its list, caches its box there and unites it
// into the parent's frame. An empty list caches nullRect(). Child structures that already have a
// cached box are not walked again.
QRectF QBPDFStreamStructure::bounds()
{
    if (m_cachedBounds)
        return *m_cachedBounds;
    // Depth-first without recursion: content nests as deep as its "q" operators go.
    struct Frame
    {
        QBPDFStreamStructure *structure;
        std::shared_ptr<qbpdf::Node> cursor;
        QRectF united;
    };
    std::vector<Frame> frames{{this, elements()->head(), qbpdf::nullRect()}};
    while (true) {
        Frame &frame = frames.back();
        // A null cursor means this list is finished. The parent's cursor still stands on the node
        // that holds it, so it is moved on here, after the child's box has been added.
        if (!frame.cursor) {
            frame.structure->m_cachedBounds = frame.united;
            // Copied out because pop_back destroys the frame that the reference points to.
            const QRectF done = frame.united;
            frames.pop_back();
            if (frames.empty())
                return done;
            frames.back().united = qbpdf::united(frames.back().united, done);
            frames.back().cursor = frames.back().cursor->next();
            continue;
        }
        const auto node = frame.cursor;
        if (const auto child = node->element().childStructure()) {
            if (!child->m_cachedBounds) {
                // push_back may move the frames and leave the reference dangling, so the loop
                // starts over at once. The cursor is left on the holder until the child is done.
                frames.push_back({child.get(), child->elements()->head(), qbpdf::nullRect()});
                continue;
            }
            frame.united = qbpdf::united(frame.united, *child->m_cachedBounds);
        } else if (const auto rect = qbpdf::drawnRect(node->element())) {
            frame.united = qbpdf::united(frame.united, *rect);
        }
        frame.cursor = node->next();
    }
}

// Lists paths in content order and enters substreams only: a path inside a form invocation or a
// marked sequence is left out. The list is cached even when it is empty.
QList<std::shared_ptr<QBPDFContentPath>> QBPDFStreamStructure::contentPaths()
{
    if (m_contentPathsCache)
        return *m_contentPathsCache;
    QList<std::shared_ptr<QBPDFContentPath>> paths;
    qbpdf::walkEntering(elements()->head(), [&paths](const std::shared_ptr<qbpdf::Node> &node) {
        if (node->element().kind() == Kind::path)
            paths.append(*node->element().payloadIf<std::shared_ptr<QBPDFContentPath>>());
        return qbpdf::WalkStep{false, node->element().kind() == Kind::substream ? node->element().childStructure() : nullptr};
    });
    m_contentPathsCache = paths;
    return paths;
}

// Goes from the node outwards through its holders, innermost box first. Elements without a box are
// skipped, and so is a box equal to the last one added: boxes A, A, B give A, B, but A, B, A stay
// three. A null node gives an empty list.
QList<QRectF> QBPDFStreamStructure::allBounds(const std::shared_ptr<qbpdf::Node> &node)
{
    QList<QRectF> result;
    for (auto current = node; current; current = current->holder()) {
        const auto rect = current->bounds();
        if (rect && (result.isEmpty() || result.last() != *rect))
            result.append(*rect);
    }
    return result;
}

namespace {

// Text positioning operators count only when the node in question shows text; for other nodes just
// cm does.
bool entersCTM(Kind kind, bool forShownText)
{
    if (kind == Kind::cm)
        return true;
    return forShownText
        && (kind == Kind::textMatrix || kind == Kind::td || kind == Kind::tD || kind == Kind::beginText
            || kind == Kind::tStar);
}

} // namespace

// Starts before the node, so its own matrix is not included. QTransform applies the left factor
// first, and each older matrix is multiplied on the right, so the nearest one acts first. With an
// older translation by (10, 0) and a nearer scale by 2, x = 3 becomes 6 and then 16.
QTransform QBPDFStreamStructure::combinedCTM(const std::shared_ptr<qbpdf::Node> &node)
{
    QTransform result;
    const bool forShownText = node->element().kind() == Kind::showText;
    for (auto current = node->preceding(); current; current = current->preceding()) {
        const Kind kind = current->element().kind();
        if (entersCTM(kind, forShownText) && (kind == Kind::cm || kind == Kind::textMatrix))
            result = result * current->matrix();
    }
    return result;
}

// Looks backwards from the node before this one and returns the first match, or null when there is
// none. For shown text this can be a beginText, td, tD or tStar node, from which combinedCTM takes
// no matrix.
std::shared_ptr<qbpdf::Node> QBPDFStreamStructure::nearestCTMNode(const std::shared_ptr<qbpdf::Node> &node)
{
    const bool forShownText = node->element().kind() == Kind::showText;
    for (auto current = node->preceding(); current; current = current->preceding()) {
        if (entersCTM(current->element().kind(), forShownText))
            return current;
    }
    return nullptr;
}

// Climbs to the parent for as long as the parent's list holds nothing else that draws or nests. A
// block whose only siblings are matrix or clip nodes widens to its parent, while one path beside
// it stops the climb. Needs a structure owned by a shared_ptr, because of shared_from_this.
std::shared_ptr<QBPDFStreamStructure> QBPDFStreamStructure::recursivelyExpand()
{
    auto structure = shared_from_this();
    while (true) {
        const auto holder = structure->node();
        const auto list = holder ? holder->list() : nullptr;
        const auto parent = list ? list->streamStructure() : nullptr;
        if (!parent)
            return structure;
        for (const auto &sibling : list->nodes()) {
            const Kind kind = sibling->element().kind();
            const bool drawsOnItsOwn = kind == Kind::data || kind == Kind::path || kind == Kind::showText
                || kind == Kind::image || kind == Kind::beginText;
            const auto child = sibling->element().childStructure();
            // The list includes the holder itself, so its child is compared with the current
            // structure; otherwise the holder would stop each climb at its first step.
            if (drawsOnItsOwn || (child && child != structure))
                return structure;
        }
        structure = parent;
    }
}

// A root structure has no holder and gives an empty list. Nodes that open and close a substream
// are its neighbours in the parent's list, not part of the child, so they are gathered from there,
// in content order.
QList<std::shared_ptr<qbpdf::Node>> QBPDFStreamStructure::nodesForInteractable()
{
    const auto holder = node();
    if (!holder)
        return {};
    if (holder->element().kind() != Kind::substream)
        return {holder};
    // A block left unbalanced by its content may lack its opening or closing node.
    QList<std::shared_ptr<qbpdf::Node>> nodes;
    if (const auto opening = holder->previous())
        nodes.append(opening);
    nodes.append(holder);
    if (const auto closing = holder->next())
        nodes.append(closing);
    return nodes;
}

// Copies depth-first with an explicit stack, each frame pairing a place in the source with the
// structure being filled. The frames hold bare target pointers, so each child copy has to be kept
// alive by the element just added to its parent.
std::shared_ptr<QBPDFStreamStructure> QBPDFStreamStructure::copy()
{
    const auto result = create();
    struct Frame
    {
        std::shared_ptr<qbpdf::Node> source;
        QBPDFStreamStructure *target;
    };
    std::vector<Frame> frames{{elements()->head(), result.get()}};
    while (!frames.empty()) {
        Frame &frame = frames.back();
        const auto node = frame.source;
        if (!node) {
            frames.pop_back();
            continue;
        }
        // Moved on before the child is pushed: push_back may invalidate the frame reference, and
        // the walk must resume at the next sibling.
        frame.source = node->next();
        QBPDFStreamStructure *target = frame.target;
        // Runs once per copied node, so the copy of an empty list is not marked here.
        target->setModified(true);
        const auto child = node->element().childStructure();
        if (!child) {
            target->elementList().appendSharing(QBPDFStreamElement(node->element()));
            continue;
        }
        const auto childCopy = create();
        target->elementList().appendSharing(qbpdf::copyHolding(node->element(), childCopy));
        frames.push_back({child->elements()->head(), childCopy.get()});
    }
    return result;
}

// Removes one by one: if a node without a list throws, those before it stay removed.
void QBPDFStreamStructure::remove(const QList<std::shared_ptr<qbpdf::Node>> &nodes)
{
    for (const auto &node : nodes)
        remove(node);
}

// The node need not belong to this structure, since its own list does the removal and that list's
// structure is told of the change. The list is fetched first, while the node is still linked to
// it.
void QBPDFStreamStructure::remove(const std::shared_ptr<qbpdf::Node> &node)
{
    const auto list = node->list();
    if (!list)
        throw QBPDFStreamStructureError(QBPDFStreamStructureError::noListForNode);
    list->remove(node);
    if (const auto structure = list->streamStructure())
        structure->markChanged();
}

// Searches each given node's subtree separately, so a doX node is found twice when the input holds
// both a node and one of its ancestors.
QList<std::shared_ptr<qbpdf::Node>> QBPDFStreamStructure::doNodes(const QList<std::shared_ptr<qbpdf::Node>> &nodes)
{
    QList<std::shared_ptr<qbpdf::Node>> found;
    for (const auto &node : nodes) {
        node->forEachSubtreeNode([&found](const std::shared_ptr<qbpdf::Node> &each) {
            if (each->element().kind() == Kind::doX)
                found.append(each);
        });
    }
    return found;
}
