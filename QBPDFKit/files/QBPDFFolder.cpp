/*
 * Reads, builds and edits the folder tree of a PDF portfolio. In the PDF the subfolders form a
 * chain: "Child" leads to the first, "Next" to the following one and "Parent" back up. In memory
 * they are child items, placed before the files, which are assigned by folder ID. readFolder()
 * turns the chain into nodes, while addSubfolder() and removeFSNode() change chain and child items
 * together. createSubfolder() only prepares a folder, and addSubfolder() has to follow. Links may
 * form loops, so the walks remember where they have been.
 */
#include <QBPDFKit/files/QBPDFFolder.h>

#include "files/NewObjectStorage.h"
#include "support/NestingGuard.h"
#include <QBPDFKit/files/QBPDFFile.h>
#include <QBPDFKit/objects/QBPDFObjectDate.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>
#include <QBPDFKit/support/NotificationCenter.h>
#include "support/Log.h"

#include <QCoreApplication>
#include <QSet>

namespace {

const QString kForbiddenNameCharacters = QStringLiteral("/\\:*<>|\"") + QChar(0);
// Counted in UTF-16 units, as QString does, so a character outside the basic plane takes two.
constexpr qsizetype kMaxFolderNameLength = 255;

// "ID" when it is an integer written in place.
std::optional<quint64> folderIdOf(const std::shared_ptr<QBPDFObjectDictionary> &dictionary)
{
    const QBPDFObjectPtr value = dictionary ? dictionary->dictionaryValue().value(QStringLiteral("ID")) : nullptr;
    const std::optional<qint64> number = value && value->objectType() != QBPDFObjectTypeReference ? value->asInteger() : std::nullopt;
    // 0 is a valid ID, the one at which rootFolder() stops; a negative number counts as no ID.
    return number && *number >= 0 ? std::optional<quint64>(quint64(*number)) : std::nullopt;
}

QString newFolderName()
{
    return QCoreApplication::translate("QBPDFFolder", "New Folder");
}

}

std::shared_ptr<QBPDFFolder> QBPDFFolder::folderWithDictionary(const std::shared_ptr<QBPDFObjectDictionary> &dictionary,
                                                               FoldersById &folders, const FilesByFolderId &files)
{
    QSet<const void *> visited;
    return dictionary ? readFolder(dictionary, folders, files, visited, 0) : nullptr;
}

std::shared_ptr<QBPDFFolder> QBPDFFolder::readFolder(const std::shared_ptr<QBPDFObjectDictionary> &dictionary, FoldersById &folders,
                                                     const FilesByFolderId &files, QSet<const void *> &visited, int depth)
{
    std::shared_ptr<QBPDFFolder> folder(new QBPDFFolder());
    folder->m_dictionary = dictionary;
    const auto name = dictionary->stringFor(QStringLiteral("Name"));
    folder->m_name = name ? name->stringValue() : QString();
    folder->m_creationDate = dateEntry(dictionary, QStringLiteral("CreationDate"));
    folder->m_modificationDate = dateEntry(dictionary, QStringLiteral("ModDate"));
    folder->m_folderId = folderIdOf(dictionary).value_or(0);
    // Registered before the children are read, because they look up their "Parent" in this map. A
    // missing ID is read as 0, and a later folder with the same ID takes the place of the earlier
    // one.
    folders.insert(folder->m_folderId, folder);
    visited.insert(dictionary.get());
    folder->readParent(folders);
    // A chain that comes back to a folder already read, or goes absurdly deep, ends there.
    auto child = depth < qbpdf::detail::kMaxNestingDepth ? dictionary->dictionaryFor(QStringLiteral("Child")) : nullptr;
    while (child && !visited.contains(child.get())) {
        const auto subfolder = readFolder(child, folders, files, visited, depth + 1);
        // A parent found by readParent() wins. Only a folder whose "Parent" is absent or not yet
        // read is given the folder in whose chain it was met.
        if (!subfolder->parentFolder()) {
            subfolder->m_parentFolder = folder;
            subfolder->m_parentFolderId = folder->m_folderId;
        }
        folder->m_childItems.append(subfolder);
        child = child->dictionaryFor(QStringLiteral("Next"));
    }
    // Files come after the subfolders; addFSNode() relies on this order when it picks a position.
    for (const auto &file : files.value(folder->m_folderId)) {
        file->setParentFolder(folder);
        folder->m_childItems.append(file);
    }
    return folder;
}

// The parent is found by its ID, not by its dictionary object. The ID is kept even when no such
// folder has been read, and the link then stays null.
void QBPDFFolder::readParent(FoldersById &folders)
{
    const std::optional<quint64> parentId = folderIdOf(m_dictionary->dictionaryFor(QStringLiteral("Parent")));
    if (!parentId)
        return;
    m_parentFolderId = parentId;
    m_parentFolder = folders.value(*parentId);
}

// The new folder has no "ID" entry and so gets ID 0, which makes it a root for rootFolder() until
// it is given another. The map is thrown away, so the folder is not registered anywhere.
std::shared_ptr<QBPDFFolder> QBPDFFolder::folderWithName(const QString &name)
{
    const QDateTime now = QDateTime::currentDateTime();
    const auto dictionary = QBPDFMakeDictionary({{QStringLiteral("Name"), QBPDFMakeString(name)},
                                                 {QStringLiteral("CreationDate"), QBPDFMakeDate(now)},
                                                 {QStringLiteral("ModDate"), QBPDFMakeDate(now)}});
    FoldersById unregistered;
    return folderWithDictionary(dictionary, unregistered, {});
}

QList<std::shared_ptr<QBPDFFolder>> QBPDFFolder::subfolders() const
{
    QList<std::shared_ptr<QBPDFFolder>> folders;
    for (const auto &child : m_childItems)
        if (const auto folder = std::dynamic_pointer_cast<QBPDFFolder>(child))
            folders.append(folder);
    return folders;
}

// Breadth first, beginning with this folder. The list grows while it is walked, hence the index,
// since appending can invalidate iterators. The raw pointers stay good only as long as the folders
// remain in the tree.
QList<const QBPDFFolder *> QBPDFFolder::subtree() const
{
    QList<const QBPDFFolder *> folders{this};
    QSet<const QBPDFFolder *> seen{this};
    for (qsizetype index = 0; index < folders.size(); ++index) {
        for (const auto &subfolder : folders.at(index)->subfolders()) {
            if (!seen.contains(subfolder.get())) {
                seen.insert(subfolder.get());
                folders.append(subfolder.get());
            }
        }
    }
    return folders;
}

quint64 QBPDFFolder::maxFolderID() const
{
    quint64 largest = 0;
    for (const QBPDFFolder *folder : subtree())
        largest = std::max(largest, folder->m_folderId);
    return largest;
}

// IDs 0, 2 and 5 give 6; gaps are not filled. A folder that was created but not yet added is not
// counted, so each one has to be added before the next is created, or both get the same ID.
quint64 QBPDFFolder::nextAvailableFolderID()
{
    return rootFolder()->maxFolderID() + 1;
}

std::shared_ptr<QBPDFFolder> QBPDFFolder::rootFolder()
{
    auto folder = std::static_pointer_cast<QBPDFFolder>(shared_from_this());
    QSet<const QBPDFFolder *> seen;
    // The climb ends at ID 0, at a folder without a parent or, if the parents form a loop, at the
    // first folder met twice.
    while (folder->m_folderId != 0 && !seen.contains(folder.get())) {
        seen.insert(folder.get());
        const auto parent = folder->parentFolder();
        if (!parent)
            break;
        folder = parent;
    }
    return folder;
}

// Files and folders share one set of names and case is ignored, so a folder "Report" clashes with
// a file "report".
bool QBPDFFolder::containsChildNodeNamed(const QString &name) const
{
    const QString lower = name.toLower();
    return std::any_of(m_childItems.cbegin(), m_childItems.cend(),
                       [&lower](const std::shared_ptr<QBPDFFSNode> &child) { return child->name().toLower() == lower; });
}

void QBPDFFolder::setName(const QString &name)
{
    // Saved first because the base class overwrites it. Naming a folder that had no name posts
    // nothing, and neither does setting the same name again.
    const QString oldName = m_name;
    QBPDFFSNode::setName(name);
    if (!oldName.isEmpty() && oldName != name)
        qbpdf::NotificationCenter::defaultCenter().post(kQBPDFFolderRenamedNotification, shared_from_this(),
                                                        {{QStringLiteral("oldName"), oldName}});
}

QString QBPDFFolder::complyingSubfolderNameFromName(const QString &name) const
{
    QString complying = name;
    for (QChar &character : complying)
        if (kForbiddenNameCharacters.contains(character))
            character = u'-';
    // "a/b." has become "a-b." by now and ends as "a-b". A lone "." ends up empty and falls back
    // to the translated default name.
    if (complying.endsWith(u'.'))
        complying.chop(1);
    complying.truncate(kMaxFolderNameLength);
    return uniqueNameForNewSubfolderWithSuggestedName(complying.isEmpty() ? newFolderName() : complying);
}

QString QBPDFFolder::uniqueNameForNewSubfolderWithSuggestedName(const QString &name) const
{
    QString unique = name;
    // If "New Folder" and "New Folder 1" are taken, the result is "New Folder 2". Each round
    // starts from the given name, so the numbers do not pile up.
    for (qint64 number = 1; containsChildNodeNamed(unique); ++number)
        unique = QStringLiteral("%1 %2").arg(name).arg(number);
    return unique;
}

// The result knows its parent and ID, but neither the child list nor the PDF chain holds it until
// addSubfolder() is called. That call also writes the ID into the dictionary.
std::shared_ptr<QBPDFFolder> QBPDFFolder::createSubfolder()
{
    const auto folder = folderWithName(uniqueNameForNewSubfolderWithSuggestedName(newFolderName()));
    folder->m_folderId = nextAvailableFolderID();
    folder->m_parentFolder = std::static_pointer_cast<QBPDFFolder>(shared_from_this());
    folder->m_parentFolderId = m_folderId;
    return folder;
}

std::shared_ptr<QBPDFFolder> QBPDFFolder::addSubfolder(const std::shared_ptr<QBPDFFolder> &folder)
{
    // Refused before anything is linked, so a refused folder leaves no trace in the chain.
    if (!folder || folder.get() == this || containsChildNodeNamed(folder->name()))
        return nullptr;
    // "Parent" links are kept by number: a new folder of a document's tree needs one.
    folder->m_dictionary = std::static_pointer_cast<QBPDFObjectDictionary>(
        qbpdf::NewObjectStorage::stored(m_dictionary->holder(), folder->m_dictionary));
    // These entries must go into the dictionary that stored() returned, as it has just replaced
    // the folder's own. The ID is written as it stands; picking a free one is the work of
    // createSubfolder().
    folder->m_dictionary->addEntriesFromDictionary({{QStringLiteral("Type"), QBPDFMakeName(QStringLiteral("Folder"))},
                                                    {QStringLiteral("ID"), QBPDFMakeInteger(qint64(folder->m_folderId))},
                                                    {QStringLiteral("Parent"), QBPDFMakeReference(m_dictionary)}},
                                                   {QStringLiteral("Next")});
    folder->m_parentFolderId = m_folderId;
    // Listed before addFSNode() adds the new folder. Afterwards the last sibling would be the
    // folder itself, and its "Next" would point back to it.
    const auto siblings = subfolders();
    if (siblings.isEmpty())
        addFirstChildFolder(folder);
    else
        siblings.last()->addNextFolder(folder);
    return addFSNode(folder) ? folder : nullptr;
}

void QBPDFFolder::addFirstChildFolder(const std::shared_ptr<QBPDFFolder> &folder)
{
    m_dictionary->setObject(QStringLiteral("Child"), QBPDFMakeReference(folder->nodeDict()));
}

void QBPDFFolder::addNextFolder(const std::shared_ptr<QBPDFFolder> &folder)
{
    m_dictionary->setObject(QStringLiteral("Next"), QBPDFMakeReference(folder->nodeDict()));
}

// Changes only the tree in memory. A new subfolder goes through addSubfolder(), which writes the
// links in the PDF as well.
bool QBPDFFolder::addFSNode(const std::shared_ptr<QBPDFFSNode> &node)
{
    if (!node || containsChildNodeNamed(node->name()))
        return false;
    node->setParentFolder(std::static_pointer_cast<QBPDFFolder>(shared_from_this()));
    // A folder goes behind the last subfolder and ahead of the files: adding C to A, B, x.pdf
    // inserts it at index 2 and gives A, B, C, x.pdf.
    if (node->isFolder())
        m_childItems.insert(subfolders().size(), node);
    else
        m_childItems.append(node);
    return true;
}

bool QBPDFFolder::removeFSNode(const std::shared_ptr<QBPDFFSNode> &node)
{
    if (const auto folder = node ? node->asFolder() : nullptr)
        unlinkSubfolder(folder);
    // Matches by name and parent ID, not by identity, so a separate object for the same node
    // removes it too. A null node matches nothing.
    m_childItems.removeIf([&node](const std::shared_ptr<QBPDFFSNode> &child) { return node && node->isSimilarToNode(child); });
    return true;
}

void QBPDFFolder::unlinkSubfolder(const std::shared_ptr<QBPDFFolder> &folder)
{
    const auto removed = folder->nodeDict();
    // Taken as it is stored, so a reference is handed on as a reference.
    const QBPDFObjectPtr next = removed->dictionaryValue().value(QStringLiteral("Next"));
    // Holder and key together name the link under examination: first this folder's "Child", then
    // the "Next" of each sibling.
    std::shared_ptr<QBPDFObjectDictionary> holder = m_dictionary;
    QString key = QStringLiteral("Child");
    QSet<const void *> visited;
    while (holder && !visited.contains(holder.get())) {
        visited.insert(holder.get());
        const auto entry = holder->dictionaryFor(key);
        // Contents are compared when the objects differ, so a separate dictionary with equal
        // entries is also recognised.
        if (entry && (entry == removed || removed->isEqual(entry))) {
            // With the chain A, B, C, removing B makes the "Next" of A lead to C; removing A makes
            // this folder's "Child" lead to B.
            holder->setObject(key, next);
            return;
        }
        holder = entry;
        key = QStringLiteral("Next");
    }
    qbpdf::logLine(QStringLiteral("WARNING: Couldn't find data for subfolder %1 in folder %2").arg(folder->name(), m_name));
}

std::shared_ptr<QBPDFFSNode> QBPDFFolder::copy() const
{
    // The tree links stay behind: copied, they would drag the whole portfolio tree along (and
    // its Parent/Child loop cannot be copied at all).
    std::shared_ptr<QBPDFFolder> copied(new QBPDFFolder());
    if (!copyNodeInto(*copied, {QStringLiteral("Parent"), QStringLiteral("Child"), QStringLiteral("Next")}))
        return nullptr;
    // The parent ID is not copied, so isSimilarToNode() called on the copy compares names alone.
    copied->m_folderId = m_folderId;
    return copied;
}

QString QBPDFFolder::description() const
{
    // The inherited text is filled in last, so percent sequences from names inside it are not
    // taken as placeholders.
    return QStringLiteral("QBPDFFolder: ID: %1. Children: %2\n%3").arg(m_folderId).arg(m_childItems.size()).arg(QBPDFFSNode::description());
}

bool QBPDFFolder::isSameKind(const QBPDFFSNode &other) const
{
    return other.isFolder();
}
