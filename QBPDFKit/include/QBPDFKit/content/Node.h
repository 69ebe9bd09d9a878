#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/content/QBPDFStreamElement.h>

#include <QRectF>
#include <functional>
#include <optional>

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
    // The same without sharing it, for walks that look at many nodes and keep none.
    const Node *nextNode() const { return m_next.get(); }
    std::shared_ptr<Node> previous() const { return m_previous.lock(); }
    // The list that made the node; kept after removal so the node can be put back.
    std::shared_ptr<QBPDFStreamList> list() const { return m_list.lock(); }

    // Gives a "cm" or "Tm" element a new matrix; other elements stay as they are.
    void setMatrix(const QTransform &matrix);
    QTransform matrix() const;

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
    // The same walk, stopped as soon as `visit` answers false; whether it ran to the end.
    bool visitSubtree(const std::function<bool(const std::shared_ptr<Node> &)> &visit) const;

    // --- Queries (Node_Traversal.cpp) ---
    // The page-space box of what the element draws: a path's box, a text run's rectangle, an
    // image's placement, a container's structure bounds; none for every other element.
    std::optional<QRectF> bounds() const;
    // The group that moves, resizes or is removed together with this node when it is hit.
    QList<std::shared_ptr<Node>> expandedNodesForInteractable() const;

private:
    friend class ::QBPDFStreamList;

    QBPDFStreamElement m_element;
    std::shared_ptr<Node> m_next;
    std::weak_ptr<Node> m_previous;
    std::weak_ptr<QBPDFStreamList> m_list;
};

} // namespace qbpdf
