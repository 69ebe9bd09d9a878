#pragma once

#include <memory>

namespace qbpdf {

class Node;

// A handle through which text blobs, images and the application reach the node of an
// operation without keeping it alive.
class NodeRef
{
public:
    explicit NodeRef(const std::shared_ptr<Node> &node) : m_node(node) {}

    std::shared_ptr<Node> node() const { return m_node.lock(); }
    void setNode(const std::shared_ptr<Node> &node) { m_node = node; }

private:
    std::weak_ptr<Node> m_node;
};

} // namespace qbpdf
