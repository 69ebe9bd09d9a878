#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>
#include <QBPDFKit/files/QBPDFFSNode.h>

#include <QHash>

// Posted after a folder with a name got another; object: the folder; user info: "oldName".
inline const QString kQBPDFFolderRenamedNotification = QStringLiteral("QBPDFFolderRenamedNotification");

// A folder of a portfolio: a "Folder" dictionary with a numeric "ID", linked to its first
// subfolder by "Child", to its next sibling by "Next" and to its parent by "Parent". Files are
// not linked from folders: a file belongs to the folder whose ID its name-tree key carries.
// Reading builds the whole subtree; edits change the model and the dictionaries together.
// A "Child"/"Next" chain that comes back to a folder already read ends there, so every walk
// finishes. Main thread.
class QBPDFKIT_EXPORT QBPDFFolder : public QBPDFFSNode
{
public:
    using FoldersById = QHash<quint64, std::weak_ptr<QBPDFFolder>>;
    using FilesByFolderId = QHash<quint64, QList<std::shared_ptr<QBPDFFile>>>;

    // The folder of `dictionary` with its subtree; every folder made registers in `folders`,
    // and the files filed under a folder's ID become its last children.
    static std::shared_ptr<QBPDFFolder> folderWithDictionary(const std::shared_ptr<QBPDFObjectDictionary> &dictionary,
                                                             FoldersById &folders, const FilesByFolderId &files);
    // A new unlinked folder of a new direct dictionary: "Name", "CreationDate" and "ModDate" now.
    static std::shared_ptr<QBPDFFolder> folderWithName(const QString &name);

    // "ID": 0 for the root and when missing or not a plain integer.
    quint64 folderId() const { return m_folderId; }
    void setFolderId(quint64 folderId) { m_folderId = folderId; }
    QList<std::shared_ptr<QBPDFFolder>> subfolders() const;
    // The largest folder ID in this subtree, this folder's included.
    quint64 maxFolderID() const;
    // One above the largest folder ID of the whole tree.
    quint64 nextAvailableFolderID();
    // The folder with ID 0 above this one (this one when its ID is 0, or when the chain of
    // parents ends elsewhere).
    std::shared_ptr<QBPDFFolder> rootFolder();
    // A child of that name, compared in lower case.
    bool containsChildNodeNamed(const QString &name) const;
    // Renames, then posts kQBPDFFolderRenamedNotification when a name changed.
    void setName(const QString &name) override;
    // A valid name no child has: forbidden characters (NUL / \ : * < > | ") become "-", one
    // trailing "." goes, at most 255 characters, "New Folder" for nothing.
    QString complyingSubfolderNameFromName(const QString &name) const;
    // The suggestion, or the suggestion and " N" with the first N that no child has.
    QString uniqueNameForNewSubfolderWithSuggestedName(const QString &name) const;
    // A new folder to be linked with addSubfolder: a unique "New Folder" name, the next ID.
    std::shared_ptr<QBPDFFolder> createSubfolder();
    // Links `folder` after the last subfolder (its "Type", "ID", "Parent"; its "Next" removed)
    // and adds it; none, nothing changed, when a child has its name. A new folder of a
    // document's tree becomes an indirect object of that document here.
    std::shared_ptr<QBPDFFolder> addSubfolder(const std::shared_ptr<QBPDFFolder> &folder);
    void addFirstChildFolder(const std::shared_ptr<QBPDFFolder> &folder);
    void addNextFolder(const std::shared_ptr<QBPDFFolder> &folder);
    // False, nothing changed, when a child has the node's name; a folder goes after the last
    // subfolder, a file at the end.
    bool addFSNode(const std::shared_ptr<QBPDFFSNode> &node);
    // Drops every child similar to `node` (a folder is unlinked from the chain first).
    bool removeFSNode(const std::shared_ptr<QBPDFFSNode> &node);
    // Takes the folder out of the "Child"/"Next" chain; logged when it is not there.
    void unlinkSubfolder(const std::shared_ptr<QBPDFFolder> &folder);

    // The node copy with the same folder ID; no children and no parent.
    std::shared_ptr<QBPDFFSNode> copy() const override;
    QString description() const override;

protected:
    bool isSameKind(const QBPDFFSNode &other) const override;

private:
    QBPDFFolder() = default;
    static std::shared_ptr<QBPDFFolder> readFolder(const std::shared_ptr<QBPDFObjectDictionary> &dictionary, FoldersById &folders,
                                                   const FilesByFolderId &files, QSet<const void *> &visited, int depth);
    void readParent(FoldersById &folders);
    // This folder and every folder below it, each once.
    QList<const QBPDFFolder *> subtree() const;

    quint64 m_folderId = 0;
};
