#include <QBPDFKit/content/Node.h>

#include <QBPDFKit/content/QBPDFStreamList.h>
#include <QBPDFKit/content/QBPDFStreamStructure.h>

#include <vector>

namespace qbpdf {

Node::Node(QBPDFStreamElement &&element, std::weak_ptr<QBPDFStreamList> list)
    : m_element(std::move(element)), m_list(std::move(list))
{
}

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
    for (auto holding = holder(); holding; holding = holding->holder()) {
        if (auto previous = holding->previous())
            return previous;
    }
    return nullptr;
}

QList<std::shared_ptr<Node>> Node::parentNodes() const
{
    QList<std::shared_ptr<Node>> chain;
    for (auto node = std::const_pointer_cast<Node>(shared_from_this()); node; node = node->holder())
        chain.append(node);
    return chain;
}

void Node::forEachSubtreeNode(const std::function<void(const std::shared_ptr<Node> &)> &visit) const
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
            visit(frames.back().container);
            frames.pop_back();
            continue;
        }
        frames.back().cursor = cursor->next();
        if (auto head = firstChild(cursor))
            frames.push_back({cursor, head});
        else
            visit(cursor);
    }
}

} // namespace qbpdf
