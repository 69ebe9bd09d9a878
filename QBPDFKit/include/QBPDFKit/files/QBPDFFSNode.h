#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>
#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QString>
#include <memory>
#include <optional>

class QBPDFFile;
class QBPDFFolder;

// A node of a portfolio's file tree: a file (QBPDFFile) or a folder (QBPDFFolder), with its
// dictionary (a file specification or a folder dictionary), name, description, dates and place
// in the tree. Edits change the dictionary in place. Main thread for edits; reading any thread.
class QBPDFKIT_EXPORT QBPDFFSNode : public std::enable_shared_from_this<QBPDFFSNode>
{
public:
    // Child positions from this node down: the first index among its children, the next among
    // that child's, and so on.
    using IndexPath = QList<qsizetype>;

    virtual ~QBPDFFSNode();
    QBPDFFSNode(const QBPDFFSNode &) = delete;
    QBPDFFSNode &operator=(const QBPDFFSNode &) = delete;

    // A folder's children: subfolders first, then files. Empty for a file.
    const QList<std::shared_ptr<QBPDFFSNode>> &childItems() const { return m_childItems; }
    std::shared_ptr<QBPDFObjectDictionary> nodeDict() const { return m_dictionary; }
    // The name without a folder prefix.
    QString name() const { return m_name; }
    // Stores the name; writes it as the dictionary's "Name" when that text differs.
    virtual void setName(const QString &name);
    // The dictionary's "Desc" text; setting writes it there.
    QString nodeDescription() const;
    void setNodeDescription(const QString &description);
    // Invalid when the dictionary gives none (or no "D:" date).
    QDateTime creationDate() const { return m_creationDate; }
    QDateTime modificationDate() const { return m_modificationDate; }
    // The uncompressed size of a file; 0 when unknown and for folders.
    quint64 size() const { return m_size; }
    std::shared_ptr<QBPDFFolder> parentFolder() const { return m_parentFolder.lock(); }
    void setParentFolder(const std::shared_ptr<QBPDFFolder> &folder) { m_parentFolder = folder; }
    // The portfolio folder that holds the node, when known.
    std::optional<quint64> parentFolderId() const { return m_parentFolderId; }
    void setParentFolderId(std::optional<quint64> folderId) { m_parentFolderId = folderId; }

    bool isFile() const;
    bool isFolder() const;
    std::shared_ptr<QBPDFFile> asFile();
    std::shared_ptr<QBPDFFolder> asFolder();
    // The same node, or one of the same name with the same parent folder ID (when this node
    // has one).
    bool isSimilarToNode(const std::shared_ptr<QBPDFFSNode> &other) const;
    // A node of this node's kind (a file for a file, a folder for a folder) over the same
    // dictionary object.
    bool isEqual(const std::shared_ptr<QBPDFFSNode> &other) const;
    // A detached node of the same kind over a deep copy of the dictionary and everything below
    // it, with the same name, dates and size; none, logged, when the dictionary cannot be
    // copied (a loop through its references).
    virtual std::shared_ptr<QBPDFFSNode> copy() const = 0;

    // The node at `path` below this one; none when an index is out of range.
    std::shared_ptr<QBPDFFSNode> childItemAtIndexPath(const IndexPath &path) const;
    // The children at `indexes`, each once, in ascending order; indexes out of range are skipped.
    QList<std::shared_ptr<QBPDFFSNode>> childItemsAtIndexes(const QList<qsizetype> &indexes) const;
    // The node at each path, in the order given; paths that lead nowhere are skipped.
    QList<std::shared_ptr<QBPDFFSNode>> childItemsAtIndexPaths(const QList<IndexPath> &paths) const;
    // The path of the first node below this one, depth first in child order, that isEqual to
    // `node`; none when there is none.
    std::optional<IndexPath> indexPathForChildItem(const std::shared_ptr<QBPDFFSNode> &node) const;
    // The same search below the node at `start`; the answer is the whole path from this node.
    std::optional<IndexPath> indexPathForChildItem(const std::shared_ptr<QBPDFFSNode> &node, const IndexPath &start) const;

    // One text for logs: name, parent folder and dictionary.
    virtual QString description() const;

protected:
    QBPDFFSNode() = default;
    // YES when `other` is of this node's class or one derived from it.
    virtual bool isSameKind(const QBPDFFSNode &other) const = 0;
    // Fills `copied` with a deep copy of the dictionary (without the entries `leftOut`) and this
    // node's name, dates and size; false when the dictionary cannot be copied.
    bool copyNodeInto(QBPDFFSNode &copied, const QStringList &leftOut = {}) const;
    // The text of a "D:" date string entry of `dictionary`; invalid otherwise.
    static QDateTime dateEntry(const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const QString &key);

    std::shared_ptr<QBPDFObjectDictionary> m_dictionary;
    QString m_name;
    QDateTime m_creationDate;
    QDateTime m_modificationDate;
    quint64 m_size = 0;
    std::weak_ptr<QBPDFFolder> m_parentFolder;
    std::optional<quint64> m_parentFolderId;
    QList<std::shared_ptr<QBPDFFSNode>> m_childItems;
};
