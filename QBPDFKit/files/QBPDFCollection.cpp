/*
 * Reads a portfolio's collection dictionary into a folder tree, a schema and codes for its view
 * and split direction. collectionWithDictionary sorts the files by folder and builds the tree from
 * the root folder; folderWithId then searches that tree. addFile and removeFile change the folder
 * first, and the list of embedded files only when that succeeded. Reading can change the document,
 * since a missing or direct root folder is stored as an indirect object.
 */
#include <QBPDFKit/files/QBPDFCollection.h>

#include "files/NewObjectStorage.h"
#include <QBPDFKit/files/QBPDFFile.h>
#include <QBPDFKit/files/QBPDFFolder.h>
#include <QBPDFKit/objects/QBPDFObjectDate.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>

#include <QSet>

namespace {

// The position of the name's text in `names`, else `otherwise`.
quint8 codeOf(const std::shared_ptr<QBPDFObjectName> &name, const QStringList &names, quint8 otherwise)
{
    const qsizetype index = name ? names.indexOf(name->stringValue()) : -1;
    return index < 0 ? otherwise : quint8(index);
}

}

std::shared_ptr<QBPDFCollection> QBPDFCollection::collectionWithDictionary(const QBPDFObjectPtr &collection,
                                                                           const QList<std::shared_ptr<QBPDFFile>> &embeddedFiles)
{
    const auto dictionary = collection ? collection->resolvedDictionary() : nullptr;
    if (!dictionary)
        return nullptr;
    std::shared_ptr<QBPDFCollection> made(new QBPDFCollection());
    made->m_collectionDict = dictionary;
    made->m_embeddedFiles = embeddedFiles;
    QBPDFFolder::FilesByFolderId filesByFolder;
    // Files without a parent folder go under 0, the ID that rootFolderDictionary gives a root
    // folder it makes.
    for (const auto &file : embeddedFiles)
        filesByFolder[file->parentFolderId().value_or(0)].append(file);
    QBPDFFolder::FoldersById folders;
    made->m_rootFolder = QBPDFFolder::folderWithDictionary(made->rootFolderDictionary(), folders, filesByFolder);
    const auto schema = dictionary->dictionaryFor(QStringLiteral("Schema"));
    made->m_schemaDict = schema ? schema->dictionaryValue() : QBPDFDictionaryMap();
    const auto split = dictionary->dictionaryFor(QStringLiteral("Split"));
    // H gives 0, V 1 and N 2; a missing Split or Direction, or another name, gives 3.
    made->m_direction = codeOf(split ? split->nameFor(QStringLiteral("Direction")) : nullptr,
                               {QStringLiteral("H"), QStringLiteral("V"), QStringLiteral("N")}, 3);
    // The codes follow this list's own order: H is 2 here but 0 for the direction above.
    made->m_view = codeOf(dictionary->nameFor(QStringLiteral("View")), {QStringLiteral("D"), QStringLiteral("T"), QStringLiteral("H")}, 3);
    return made;
}

// "Folders", made when missing; an indirect object of the document when the collection has
// one, since subfolders keep their "Parent" link by number.
std::shared_ptr<QBPDFObjectDictionary> QBPDFCollection::rootFolderDictionary() const
{
    auto root = m_collectionDict->dictionaryFor(QStringLiteral("Folders"));
    if (!root) {
        root = QBPDFMakeDictionary({{QStringLiteral("Type"), QBPDFMakeName(QStringLiteral("Folder"))},
                                    {QStringLiteral("ID"), QBPDFMakeInteger(0)},
                                    {QStringLiteral("ModDate"), QBPDFMakeDate(QDateTime::currentDateTime())},
                                    {QStringLiteral("Name"), QBPDFMakeString(QString())}});
    }
    if (root->objectNumber() == 0) {
        root = std::static_pointer_cast<QBPDFObjectDictionary>(qbpdf::NewObjectStorage::stored(m_collectionDict->holder(), root));
        // The collection must point at the stored copy, or later changes to the folder would not
        // be reached from it.
        m_collectionDict->setObject(QStringLiteral("Folders"), QBPDFMakeReference(root));
    }
    return root;
}

std::shared_ptr<QBPDFFolder> QBPDFCollection::folderWithId(quint64 folderId, const std::shared_ptr<QBPDFFolder> &start) const
{
    QList<std::shared_ptr<QBPDFFolder>> pending{start ? start : m_rootFolder};
    // Folders already visited, so that a loop among the subfolders cannot keep the search going
    // forever.
    QSet<const QBPDFFolder *> seen;
    while (!pending.isEmpty()) {
        const auto folder = pending.takeFirst();
        if (!folder || seen.contains(folder.get()))
            continue;
        seen.insert(folder.get());
        if (folder->folderId() == folderId)
            return folder;
        // Depth first in child order: the subfolders go before the folders still pending.
        pending = folder->subfolders() + pending;
    }
    return nullptr;
}

bool QBPDFCollection::addFile(const std::shared_ptr<QBPDFFile> &file, const std::shared_ptr<QBPDFFolder> &folder)
{
    if (!folder || !folder->addFSNode(file))
        return false;
    m_embeddedFiles.append(file);
    return true;
}

bool QBPDFCollection::removeFile(const std::shared_ptr<QBPDFFile> &file, const std::shared_ptr<QBPDFFolder> &folder)
{
    if (!folder || !folder->removeFSNode(file))
        return false;
    // Takes out every entry that isSimilarToNode matches, not just the one with the same pointer.
    m_embeddedFiles.removeIf([&file](const std::shared_ptr<QBPDFFile> &other) { return file->isSimilarToNode(other); });
    return true;
}

// Compares the dictionaries only, not the file lists or folder trees; a collection without a
// dictionary equals none, not even itself.
bool QBPDFCollection::isEqual(const QBPDFCollection &other) const
{
    return m_collectionDict && other.m_collectionDict && m_collectionDict->isEqual(other.m_collectionDict);
}
