#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>
#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QDateTime>
#include <QList>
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

protected:
    QBPDFFSNode() = default;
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
