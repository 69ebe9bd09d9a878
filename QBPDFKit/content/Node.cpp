/*
 * Links a content element into the tree and answers questions about its surroundings. A node knows
 * its list weakly, the list leads to its structure, and the structure names the node that holds
 * it; the upward searches climb by that path. Downward walks go through the child structures of
 * the elements.
 */
#include <QBPDFKit/content/Node.h>

#include <QBPDFKit/content/QBPDFStreamList.h>
#include <QBPDFKit/content/QBPDFStreamStructure.h>

#include <vector>

namespace qbpdf {

Node::Node(QBPDFStreamElement &&element, std::weak_ptr<QBPDFStreamList> list)
    : m_element(std::move(element)), m_list(std::move(list))
{
}

// Elements are replaced rather than edited, and kinds other than cm and textMatrix stay as they
// are. The structure's written bytes are forgotten first, since they would still show the old
// matrix.
void Node::setMatrix(const QTransform &matrix)
{
    if (const auto owner = list(); const auto structure = owner ? owner->streamStructure() : nullptr)
        structure->forgetWrittenBytes();
    if (m_element.kind() == QBPDFStreamElement::Kind::cm)
        m_element = QBPDFStreamElement::cm(matrix);
    else if (m_element.kind() == QBPDFStreamElement::Kind::textMatrix)
        m_element = QBPDFStreamElement::textMatrix(matrix);
}

// Gives the identity for an element without a matrix payload, so callers can multiply by it
// without a check.
QTransform Node::matrix() const
{
    const auto *m = m_element.payloadIf<AffineMatrix>();
    return m ? QTransform(m->m11, m->m12, m->m21, m->m22, m->dx, m->dy) : QTransform();
}

// Null at the top of the tree, and also once the list no longer exists.
std::shared_ptr<Node> Node::holder() const
{
    const auto list = m_list.lock();
    const auto structure = list ? list->streamStructure() : nullptr;
    return structure ? structure->node() : nullptr;
}

std::shared_ptr<Node> Node::preceding() const
{
    if (auto previous = m_previous.lock())
        return previous;
    // A node that heads its list is preceded by whatever comes before its holder, or before the
    // holder's holder, and so on outward.
    for (auto holding = holder(); holding; holding = holding->holder()) {
        if (auto previous = holding->previous())
            return previous;
    }
    return nullptr;
}

// The chain starts with this node itself and runs outward to the top.
QList<std::shared_ptr<Node>> Node::parentNodes() const
{
    QList<std::shared_ptr<Node>> chain;
    for (auto node = std::const_pointer_cast<Node>(shared_from_this()); node; node = node->holder())
        chain.append(node);
    return chain;
}

void Node::forEachSubtreeNode(const std::function<void(const std::shared_ptr<Node> &)> &visit) const
{
    visitSubtree([&visit](const std::shared_ptr<Node> &node) {
        visit(node);
        return true;
    });
}

// Visits children before their container and this node last: for A holding B and C, with D inside
// C, the order is B, D, C, A. A false from visit stops the walk at once. The explicit stack keeps
// deep nesting off the call stack.
bool Node::visitSubtree(const std::function<bool(const std::shared_ptr<Node> &)> &visit) const
{
    struct Frame
    {
        std::shared_ptr<Node> container;
        std::shared_ptr<Node> cursor;
    };
    const auto firstChild = [](const std::shared_ptr<Node> &node) -> std::shared_ptr<Node> {
        const auto child = node->element().childStructure();
        return child ? child->elements()->head() : nullptr;
    };
    const auto self = std::const_pointer_cast<Node>(shared_from_this());
    std::vector<Frame> frames;
    frames.push_back({self, firstChild(self)});
    while (!frames.empty()) {
        auto cursor = frames.back().cursor;
        if (!cursor) {
            if (!visit(frames.back().container))
                return false;
            frames.pop_back();
            continue;
        }
        // The next sibling is read before the current node is visited, so a visit may unlink its
        // own node without cutting the walk short.
        frames.back().cursor = cursor->next();
        // A container with an empty child structure has no head and is visited here like a leaf.
        if (auto head = firstChild(cursor))
            frames.push_back({cursor, head});
        else if (!visit(cursor))
            return false;
    }
    return true;
}

} // namespace qbpdf
