/*
 * Holds what the files and folders of a PDF portfolio share: name, dates, size, parent link and
 * child list, next to the PDF dictionary behind the node. The name is kept in a member and written
 * through to the dictionary, while the description lives in the dictionary alone. Positions in the
 * tree are index paths, lists of child indexes leading down from a starting node; some methods
 * turn paths into nodes and others turn a node into its path. Subclasses supply isSameKind() for
 * isEqual() and build their copies on copyNodeInto().
 */
#include <QBPDFKit/files/QBPDFFSNode.h>

#include <QBPDFKit/files/QBPDFFile.h>
#include <QBPDFKit/files/QBPDFFolder.h>
#include <QBPDFKit/objects/QBPDFObjectDate.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include "objects/ObjectGraph.h"
#include <QBPDFKit/objects/QBPDFObjectString.h>

#include <QSet>
#include <algorithm>

QBPDFFSNode::~QBPDFFSNode() = default;

void QBPDFFSNode::setName(const QString &name)
{
    m_name = name;
    if (!m_dictionary)
        return;
    // The dictionary is changed only when its name differs or is missing, so setting the same name
    // twice writes once.
    const auto current = m_dictionary->stringFor(QStringLiteral("Name"));
    if (!current || current->stringValue() != name)
        m_dictionary->setObject(QStringLiteral("Name"), QBPDFMakeString(name));
}

QString QBPDFFSNode::nodeDescription() const
{
    const auto description = m_dictionary ? m_dictionary->stringFor(QStringLiteral("Desc")) : nullptr;
    return description ? description->stringValue() : QString();
}

void QBPDFFSNode::setNodeDescription(const QString &description)
{
    if (m_dictionary)
        m_dictionary->setObject(QStringLiteral("Desc"), QBPDFMakeString(description));
}

bool QBPDFFSNode::isFile() const
{
    return dynamic_cast<const QBPDFFile *>(this) != nullptr;
}

bool QBPDFFSNode::isFolder() const
{
    return dynamic_cast<const QBPDFFolder *>(this) != nullptr;
}

std::shared_ptr<QBPDFFile> QBPDFFSNode::asFile()
{
    return std::dynamic_pointer_cast<QBPDFFile>(shared_from_this());
}

std::shared_ptr<QBPDFFolder> QBPDFFSNode::asFolder()
{
    return std::dynamic_pointer_cast<QBPDFFolder>(shared_from_this());
}

// Looser than isEqual(): the names must match, and the parent IDs only if this node has one. The
// test is not symmetric: a node without a parent ID matches a namesake in folder 3, but the one in
// folder 3 does not match it back.
bool QBPDFFSNode::isSimilarToNode(const std::shared_ptr<QBPDFFSNode> &other) const
{
    if (!other)
        return false;
    if (other.get() == this)
        return true;
    return m_name == other->m_name && (!m_parentFolderId || m_parentFolderId == other->m_parentFolderId);
}

QDateTime QBPDFFSNode::dateEntry(const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const QString &key)
{
    const auto string = dictionary ? dictionary->stringFor(key) : nullptr;
    if (!string || !string->stringValue().startsWith(u"D:"))
        return QDateTime();
    return QBPDFObjectDate::dateFromPDFString(string->stringValue());
}

bool QBPDFFSNode::isEqual(const std::shared_ptr<QBPDFFSNode> &other) const
{
    // The comparison rests on the dictionaries, so a node without one equals nothing, not even
    // itself.
    return other && isSameKind(*other) && m_dictionary && m_dictionary->isEqual(other->m_dictionary);
}

// Parent link, parent ID and children are left for the caller to set. The target is written only
// after the duplication has succeeded, so it is unchanged when false is returned.
bool QBPDFFSNode::copyNodeInto(QBPDFFSNode &copied, const QStringList &leftOut) const
{
    // Keys are removed from a local map, which leaves this node's own dictionary whole and keeps
    // the duplication from following the links left out.
    QBPDFDictionaryMap entries = m_dictionary ? m_dictionary->dictionaryValue() : QBPDFDictionaryMap();
    for (const QString &key : leftOut)
        entries.remove(key);
    const QBPDFArrayList duplicates = m_dictionary ? qbpdf::ObjectGraph::duplicateSubtreeFor(QBPDFMakeDictionary(entries)) : QBPDFArrayList();
    const auto dictionary = duplicates.isEmpty() ? nullptr : std::dynamic_pointer_cast<QBPDFObjectDictionary>(duplicates.first());
    // A node without a dictionary is copied without one; only a dictionary that could not be
    // duplicated is a failure.
    if (m_dictionary && !dictionary)
        return false;
    copied.m_dictionary = dictionary;
    copied.m_name = m_name;
    copied.m_creationDate = m_creationDate;
    copied.m_modificationDate = m_modificationDate;
    copied.m_size = m_size;
    return true;
}

// The path {1, 0} leads to the second child and then to that child's first child. An index out of
// range gives null, and so does an empty path.
std::shared_ptr<QBPDFFSNode> QBPDFFSNode::childItemAtIndexPath(const IndexPath &path) const
{
    std::shared_ptr<QBPDFFSNode> node;
    const QList<std::shared_ptr<QBPDFFSNode>> *children = &m_childItems;
    for (const qsizetype index : path) {
        if (index < 0 || index >= children->size())
            return nullptr;
        node = children->at(index);
        children = &node->m_childItems;
    }
    return node;
}

QList<std::shared_ptr<QBPDFFSNode>> QBPDFFSNode::childItemsAtIndexes(const QList<qsizetype> &indexes) const
{
    // With three children, {3, 1, 1} becomes {1, 3}; 3 is out of range, so only the child at 1 is
    // returned. The result follows child order, not the caller's.
    QList<qsizetype> ascending = indexes;
    std::sort(ascending.begin(), ascending.end());
    ascending.erase(std::unique(ascending.begin(), ascending.end()), ascending.end());
    QList<std::shared_ptr<QBPDFFSNode>> children;
    for (const qsizetype index : ascending)
        if (index >= 0 && index < m_childItems.size())
            children.append(m_childItems.at(index));
    return children;
}

// The order of the paths is kept and a repeated path repeats its node, unlike in
// childItemsAtIndexes(). Paths that lead nowhere are skipped.
QList<std::shared_ptr<QBPDFFSNode>> QBPDFFSNode::childItemsAtIndexPaths(const QList<IndexPath> &paths) const
{
    QList<std::shared_ptr<QBPDFFSNode>> nodes;
    for (const IndexPath &path : paths)
        if (const auto node = childItemAtIndexPath(path))
            nodes.append(node);
    return nodes;
}

std::optional<QBPDFFSNode::IndexPath> QBPDFFSNode::indexPathForChildItem(const std::shared_ptr<QBPDFFSNode> &node) const
{
    // The tree is walked iteratively and each node once, so a folder linked below itself
    // cannot make the search run forever.
    struct Pending
    {
        const QBPDFFSNode *parent;
        IndexPath path;
    };
    QList<Pending> pending{{this, {}}};
    QSet<const QBPDFFSNode *> visited{this};
    while (!pending.isEmpty()) {
        const Pending current = pending.takeLast();
        const auto &children = current.parent->m_childItems;
        // Pushed from last to first, so takeLast() hands out the lowest index first and a parent
        // is tested before its children.
        for (qsizetype index = children.size() - 1; index >= 0; --index) {
            const QBPDFFSNode *child = children.at(index).get();
            if (child && !visited.contains(child)) {
                visited.insert(child);
                pending.append({child, current.path + IndexPath{index}});
            }
        }
        // The starting node is never a match. Equality goes by content, so a different object with
        // an equal dictionary is found too.
        if (current.parent != this && current.parent->isEqual(node))
            return current.path;
    }
    return std::nullopt;
}

std::optional<QBPDFFSNode::IndexPath> QBPDFFSNode::indexPathForChildItem(const std::shared_ptr<QBPDFFSNode> &node,
                                                                        const IndexPath &start) const
{
    const auto below = start.isEmpty() ? nullptr : childItemAtIndexPath(start);
    const std::optional<IndexPath> found = start.isEmpty() ? indexPathForChildItem(node)
                                           : below          ? below->indexPathForChildItem(node)
                                                            : std::nullopt;
    // The inner search counts from the start node, so its path is put in front: start {2} and
    // found {0, 1} give {2, 0, 1}.
    return found ? std::optional<IndexPath>(start + *found) : std::nullopt;
}

QString QBPDFFSNode::description() const
{
    const auto parent = parentFolder();
    // One arg() call fills all the places in a single pass, so a "%1" inside a name is not
    // replaced.
    return QStringLiteral("QBPDFFSNode: Name: %1. Parent Folder (ID: %2, Name: %3), Node Dict: %4\n\n")
        .arg(m_name, m_parentFolderId ? QString::number(*m_parentFolderId) : QStringLiteral("(null)"),
             parent ? parent->name() : QStringLiteral("(null)"), m_dictionary ? m_dictionary->description() : QStringLiteral("(null)"));
}
