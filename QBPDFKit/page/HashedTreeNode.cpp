/*
 * Hashes a tree of object references bottom-up and keeps the results in its nodes. Build the tree
 * with add() before asking for a hash, because adding a child resets no hash already kept.
 * subtreeHash(), treeHash() and refsAndHashes() all rest on the post-order walk of
 * depthFirstPerform().
 */
#include "page/HashedTreeNode.h"

#include "page/ObjectHasher.h"

#include <QBPDFKit/objects/QBPDFObjectProtocol.h>

using namespace Qt::StringLiterals;

namespace qbpdf {

std::shared_ptr<HashedTreeNode> HashedTreeNode::make(const QBPDFObjectPtr &reference)
{
    // The private constructor is out of reach of std::make_shared; shared ownership is what makes
    // weak_from_this() work in add().
    return std::shared_ptr<HashedTreeNode>(new HashedTreeNode(reference));
}

std::shared_ptr<HashedTreeNode> HashedTreeNode::add(const QBPDFObjectPtr &child)
{
    auto node = make(child);
    // Parents own their children, so a strong link back would keep both alive for good.
    node->m_parentNode = weak_from_this();
    m_children.append(node);
    return node;
}

qint64 HashedTreeNode::ownHash()
{
    if (!m_ownHash)
        m_ownHash = ObjectHasher::directHash(m_reference);
    return *m_ownHash;
}

qint64 HashedTreeNode::subtreeHash()
{
    // Post-order fills the children's values before their parents': no deep recursion here.
    depthFirstPerform([](HashedTreeNode &node) {
        if (node.m_subtreeHash)
            return;
        ObjectHasher hasher;
        hasher.add(node.ownHash());
        // The order of the children enters the hash, and post-order guarantees that their values
        // are set.
        for (const auto &child : node.m_children)
            hasher.add(*child->m_subtreeHash);
        node.m_subtreeHash = hasher.result();
    });
    return *m_subtreeHash;
}

qint64 HashedTreeNode::treeHash()
{
    ObjectHasher hasher;
    hasher.add(ownHash());
    hasher.add(subtreeHash());
    return hasher.result();
}

QList<HashedTreeNode::RefAndHash> HashedTreeNode::refsAndHashes()
{
    // Fills the kept hashes in one walk, so the treeHash() calls below find them ready.
    subtreeHash();
    QList<RefAndHash> pairs;
    depthFirstPerform([&pairs](HashedTreeNode &node) { pairs.append({node.m_reference, node.treeHash()}); });
    return pairs;
}

void HashedTreeNode::depthFirstPerform(const std::function<void(HashedTreeNode &)> &block)
{
    // Each entry: a node and how many of its children have been walked.
    QList<std::pair<HashedTreeNode *, qsizetype>> stack{{this, 0}};
    while (!stack.isEmpty()) {
        auto &[node, walked] = stack.last();
        if (walked < node->m_children.size()) {
            // The count is advanced before the append, which may move the stack's storage and
            // leave both references dangling.
            HashedTreeNode *child = node->m_children.at(walked++).get();
            stack.append({child, 0});
            continue;
        }
        // The pointer is copied out because removing the entry ends the life of the reference.
        HashedTreeNode *done = node;
        stack.removeLast();
        block(*done);
    }
}

QString HashedTreeNode::debugDescription()
{
    QStringList children;
    for (const auto &child : m_children)
        children.append(child->debugDescription());
    const QString reference = m_reference ? m_reference->description() : u"(none)"_s;
    return u"Node of object: %1: %2 . Children: \n\t%3"_s.arg(reference, QString::number(ownHash()),
                                                               children.join(u"  ----  \n"_s));
}

} // namespace qbpdf
