#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace qbpdf {

// One object and the objects it depends on, as a tree of references whose hash stands for the
// content of the whole tree: equal serialisations of every node, with children of equal content
// in the same order, hash alike. The user decides which references become children; the node
// follows nothing by itself. Hashes are computed on first use and kept, so a tree shows its
// objects as they were then. One thread at a time.
class HashedTreeNode : public std::enable_shared_from_this<HashedTreeNode>
{
public:
    using RefAndHash = std::pair<QBPDFObjectPtr, qint64>;

    // A root for the reference: no parent, no children.
    static std::shared_ptr<HashedTreeNode> make(const QBPDFObjectPtr &reference);

    // A new child node for the reference, appended; answered so that grandchildren can be added.
    std::shared_ptr<HashedTreeNode> add(const QBPDFObjectPtr &child);

    QBPDFObjectPtr reference() const { return m_reference; }
    std::shared_ptr<HashedTreeNode> parentNode() const { return m_parentNode.lock(); }
    const QList<std::shared_ptr<HashedTreeNode>> &children() const { return m_children; }

    // The hash of the node's own object (-1 when its reference leads nowhere).
    qint64 ownHash();
    // The own hash and the children's subtree hashes, in order.
    qint64 subtreeHash();
    // The hash that stands for the tree below and including this node.
    qint64 treeHash();
    // (reference, tree hash) of every node, in post-order: the root last.
    QList<RefAndHash> refsAndHashes();
    // Calls `block` once per node, in post-order.
    void depthFirstPerform(const std::function<void(HashedTreeNode &)> &block);
    QString debugDescription();

private:
    explicit HashedTreeNode(const QBPDFObjectPtr &reference) : m_reference(reference) {}

    QBPDFObjectPtr m_reference;
    std::weak_ptr<HashedTreeNode> m_parentNode;
    QList<std::shared_ptr<HashedTreeNode>> m_children;
    std::optional<qint64> m_ownHash;
    std::optional<qint64> m_subtreeHash;
};

} // namespace qbpdf
