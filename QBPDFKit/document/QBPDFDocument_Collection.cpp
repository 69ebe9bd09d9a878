/*
 * Ties the files of a portfolio to its folders and changes two records together: the collection,
 * which places a file in a folder, and the document's embedded files. processCollection builds the
 * collection and stores it in d->m_names, where the other methods look it up. Adding and removing
 * find the folder first, change the collection next, and touch the embedded files only when that
 * succeeded.
 */
#include <QBPDFKit/document/QBPDFDocument.h>
#include "document/QBPDFDocumentDetail.h"

#include "document/DocumentNames.h"
#include <QBPDFKit/files/QBPDFCollection.h>
#include <QBPDFKit/files/QBPDFFile.h>
#include <QBPDFKit/files/QBPDFFolder.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include "support/Log.h"

namespace {

// The portfolio folder the file's key names; logged when there is none.
std::shared_ptr<QBPDFFolder> parentFolderOf(const QBPDFDocument &document, const QBPDFFile &file)
{
    // A file that carries no folder id is looked up under folder 0.
    const quint64 folderId = file.parentFolderId().value_or(0);
    const auto folder = document.folderWithId(folderId);
    if (!folder)
        qbpdf::logLine(QStringLiteral("Could not find file's parent folder with id <%1>").arg(folderId));
    return folder;
}

}

void QBPDFDocument::processCollection()
{
    // The collection is built over the embedded files, so these are processed first. When either
    // is absent, setCollection is not called.
    processEmbeddedFiles();
    const auto collection = d->m_rootObject ? d->m_rootObject->object(QStringLiteral("Collection")) : nullptr;
    const auto files = d->m_names->embeddedFiles();
    if (collection && files)
        d->m_names->setCollection(QBPDFCollection::collectionWithDictionary(collection, *files));
}

std::shared_ptr<QBPDFCollection> QBPDFDocument::collection() const
{
    return d->m_names->collection();
}

std::shared_ptr<QBPDFFolder> QBPDFDocument::folderWithId(quint64 folderId, const std::shared_ptr<QBPDFFolder> &start) const
{
    const auto portfolio = collection();
    return portfolio ? portfolio->folderWithId(folderId, start) : nullptr;
}

bool QBPDFDocument::addFile(const std::shared_ptr<QBPDFFile> &file)
{
    const auto folder = file ? parentFolderOf(*this, *file) : nullptr;
    if (!folder)
        return false;
    const quint64 folderId = folder->folderId();
    // A found folder proves that there is a collection, since folderWithId gives null without one,
    // so the pointer is used unchecked.
    if (!collection()->addFile(file, folder)) {
        qbpdf::logLine(QStringLiteral("Could not add file \"%1\" to parent folder with id <%2>").arg(file->name()).arg(folderId));
        return false;
    }
    addFileToEmbeddedFiles(file);
    return true;
}

bool QBPDFDocument::removeFile(const std::shared_ptr<QBPDFFile> &file)
{
    const auto folder = file ? parentFolderOf(*this, *file) : nullptr;
    if (!folder)
        return false;
    const quint64 folderId = folder->folderId();
    if (!collection()->removeFile(file, folder)) {
        qbpdf::logLine(QStringLiteral("Could not remove file \"%1\" from parent folder with id <%2>").arg(file->name()).arg(folderId));
        return false;
    }
    // The result is that of this second removal; by now the file has already left the collection.
    return removeFileFromEmbeddedFiles(file);
}
