#pragma once

#include <memory>

namespace qbpdf {

class Node;

// A handle through which text blobs, images and the application reach the node of an
// operation in a page's content structure without keeping it alive. Header-only: nothing of
// it is exported. Not synchronised.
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
