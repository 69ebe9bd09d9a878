#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>
#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QList>
#include <memory>

class QBPDFFile;
class QBPDFFolder;

// A portfolio: the catalog's "Collection" dictionary with the document's embedded files
// arranged in folders. Adding and removing files here keeps the folder model and the file
// list in step; the document changes its name tree itself. Main thread for edits.
class QBPDFKIT_EXPORT QBPDFCollection
{
public:
    // `collection` (a dictionary, a stream's dictionary or a reference to either) and the
    // files of the /EmbeddedFiles tree in tree order. A collection without "Folders" gets a
    // root folder (ID 0, empty name), referred to from a new "Folders" entry. None without a
    // dictionary.
    static std::shared_ptr<QBPDFCollection> collectionWithDictionary(const QBPDFObjectPtr &collection,
                                                                     const QList<std::shared_ptr<QBPDFFile>> &embeddedFiles);

    // "Split" "Direction": 0 H, 1 V, 2 N, 3 otherwise.
    quint8 direction() const { return m_direction; }
    // "View": 0 D (details), 1 T (tiles), 2 H (hidden), 3 otherwise.
    quint8 view() const { return m_view; }
    std::shared_ptr<QBPDFObjectDictionary> collectionDict() const { return m_collectionDict; }
    QList<std::shared_ptr<QBPDFFile>> embeddedFiles() const { return m_embeddedFiles; }
    std::shared_ptr<QBPDFFolder> rootFolder() const { return m_rootFolder; }
    // The "Schema" entries as read, not interpreted.
    QBPDFDictionaryMap schemaDict() const { return m_schemaDict; }

    // The first folder with that ID, depth first from `start` (the root when none); none.
    std::shared_ptr<QBPDFFolder> folderWithId(quint64 folderId, const std::shared_ptr<QBPDFFolder> &start = nullptr) const;
    // The folder's addFSNode; on success the file joins embeddedFiles.
    bool addFile(const std::shared_ptr<QBPDFFile> &file, const std::shared_ptr<QBPDFFolder> &folder);
    // The folder's removeFSNode; on success every file similar to it leaves embeddedFiles.
    bool removeFile(const std::shared_ptr<QBPDFFile> &file, const std::shared_ptr<QBPDFFolder> &folder);
    bool isEqual(const QBPDFCollection &other) const;

private:
    QBPDFCollection() = default;
    std::shared_ptr<QBPDFObjectDictionary> rootFolderDictionary() const;

    quint8 m_direction = 3;
    quint8 m_view = 3;
    std::shared_ptr<QBPDFObjectDictionary> m_collectionDict;
    QList<std::shared_ptr<QBPDFFile>> m_embeddedFiles;
    std::shared_ptr<QBPDFFolder> m_rootFolder;
    QBPDFDictionaryMap m_schemaDict;
};
