#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/content/QBPDFStreamElement.h>

#include <functional>

class QBPDFStreamList;

namespace qbpdf {

// One cell of a content list, carrying one element. The next node is owned; the previous
// node and the list are weak, so a tree is owned from the top down. Main thread.
class QBPDFKIT_EXPORT Node : public std::enable_shared_from_this<Node>
{
public:
    // Nodes are made by QBPDFStreamList.
    Node(QBPDFStreamElement &&element, std::weak_ptr<QBPDFStreamList> list);

    const QBPDFStreamElement &element() const { return m_element; }
    std::shared_ptr<Node> next() const { return m_next; }
    std::shared_ptr<Node> previous() const { return m_previous.lock(); }
    // The list that made the node; kept after removal so the node can be put back.
    std::shared_ptr<QBPDFStreamList> list() const { return m_list.lock(); }

    // The node whose element holds the structure of this node's list, if any.
    std::shared_ptr<Node> holder() const;
    // The nearest earlier node at this node's level or an enclosing one: the previous node, else
    // the holder's preceding node, and so on upwards.
    std::shared_ptr<Node> preceding() const;
    // The node, then its holder, then that node's holder, up to the top structure.
    QList<std::shared_ptr<Node>> parentNodes() const;
    // The node's subtree in post-order: for a container, every node of its child structure (each
    // with its own subtree first), then the node itself. Iterative, so depth costs no stack.
    void forEachSubtreeNode(const std::function<void(const std::shared_ptr<Node> &)> &visit) const;

private:
    friend class ::QBPDFStreamList;

    QBPDFStreamElement m_element;
    std::shared_ptr<Node> m_next;
    std::weak_ptr<Node> m_previous;
    std::weak_ptr<QBPDFStreamList> m_list;
};

} // namespace qbpdf
