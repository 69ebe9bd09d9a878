/*
 * Keeps the document's named destinations, embedded files and JavaScript code, and reads two
 * catalog entries that say how the document presents itself. The process methods hand the catalog
 * to m_names, and the getters return what m_names holds, so a change made in the catalog shows up
 * only once the matching process method has run. Adding or removing a file therefore edits the
 * array in the catalog first and then calls processEmbeddedFiles().
 */
#include <QBPDFKit/document/QBPDFDocument.h>
#include "document/QBPDFDocumentDetail.h"

#include "document/DocumentNames.h"
#include "files/NewObjectStorage.h"
#include <QBPDFKit/files/QBPDFFile.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>
#include "support/Log.h"

namespace {

// The dictionary or array under `key` of `parent`, made empty and direct where missing.
template<typename Made>
std::shared_ptr<QBPDFObject> entryMadeIfMissing(const std::shared_ptr<QBPDFObject> &parent, const QString &key, Made make)
{
    const QBPDFObjectPtr existing = parent->object(key);
    if (const auto object = std::dynamic_pointer_cast<QBPDFObject>(existing))
        return object;
    const auto made = make();
    parent->setObject(key, made);
    return made;
}

}

void QBPDFDocument::processDests()
{
    d->m_names->readDestinations(d->m_rootObject);
}

QMap<QString, QBPDFObjectPtr> QBPDFDocument::destinations() const
{
    return d->m_names->destinations();
}

QBPDFObjectPtr QBPDFDocument::resolveDestination(const QBPDFObjectPtr &destination) const
{
    return d->m_names->resolveDestination(destination);
}

void QBPDFDocument::processEmbeddedFiles()
{
    d->m_names->readEmbeddedFiles(d->m_rootObject, shared_from_this());
}

std::optional<QList<std::shared_ptr<QBPDFFile>>> QBPDFDocument::embeddedFiles() const
{
    return d->m_names->embeddedFiles();
}

void QBPDFDocument::setEmbeddedFiles(const std::optional<QList<std::shared_ptr<QBPDFFile>>> &files)
{
    d->m_names->setEmbeddedFiles(files);
}

QList<std::shared_ptr<QBPDFFile>> QBPDFDocument::onlyAttachedFiles() const
{
    return d->m_names->embeddedFiles().value_or(QList<std::shared_ptr<QBPDFFile>>());
}

// Walks from the catalog through Names and EmbeddedFiles to the inner Names array, making each
// level that is missing. Even a caller that only wants to look, such as a removal, thus leaves
// empty containers behind. The result is null without a catalog, or when the entry found last is
// not itself an array object.
std::shared_ptr<QBPDFObjectArray> QBPDFDocument::embeddedFilesNamesArray()
{
    if (!d->m_rootObject)
        return nullptr;
    const auto makeDictionary = [] { return QBPDFMakeDictionary({}); };
    const auto names = entryMadeIfMissing(d->m_rootObject, QStringLiteral("Names"), makeDictionary);
    const auto tree = entryMadeIfMissing(names, QStringLiteral("EmbeddedFiles"), makeDictionary);
    const auto array = entryMadeIfMissing(tree, QStringLiteral("Names"), [] { return QBPDFMakeArray({}); });
    return std::dynamic_pointer_cast<QBPDFObjectArray>(array);
}

void QBPDFDocument::addFileToEmbeddedFiles(const std::shared_ptr<QBPDFFile> &file)
{
    // The file is checked before the array is asked for, so a call with nothing to add creates no
    // entries in the catalog.
    const auto names = file && file->nodeDict() ? embeddedFilesNamesArray() : nullptr;
    if (!names)
        return;
    QBPDFArrayList items = names->arrayValue();
    // The array alternates name and specification: this string and the reference appended below
    // form one pair and must stay next to each other.
    items.append(QBPDFMakeString(file->fileSpec()));
    // New specifications and streams become indirect objects here: the writer numbers nothing.
    const auto holder = d->holder();
    qbpdf::NewObjectStorage::storeDirectStreams(holder, file->nodeDict()->dictionaryFor(QStringLiteral("EF")));
    qbpdf::NewObjectStorage::storeDirectStreams(holder, file->nodeDict());
    items.append(QBPDFMakeReference(qbpdf::NewObjectStorage::stored(holder, file->nodeDict())));
    names->setArrayValue(items);
    processEmbeddedFiles();
}

bool QBPDFDocument::removeFileFromEmbeddedFiles(const std::shared_ptr<QBPDFFile> &file)
{
    const auto names = file ? embeddedFilesNamesArray() : nullptr;
    if (!names)
        return false;
    QBPDFArrayList items = names->arrayValue();
    bool removed = false;
    // Steps by one, not by two, so a name without its partner does not throw off the search;
    // elements that give no string are passed over. Only the first match goes.
    for (qsizetype index = 0; index < items.size() && !removed; ++index) {
        const auto key = items.at(index) ? items.at(index)->asString() : nullptr;
        if (key && file->matchesFileSpec(key->stringValue())) {
            // In a list of four, a match at index 2 takes 2 and 3 away; in a list of three it
            // takes only 2, as no partner follows.
            items.remove(index, index + 1 < items.size() ? 2 : 1);
            names->setArrayValue(items);
            removed = true;
        }
    }
    if (!removed)
        qbpdf::logLine(QStringLiteral("Couldn't find file %1 in Names array").arg(file->name()));
    processEmbeddedFiles();
    return removed;
}

void QBPDFDocument::processEmbeddedJavaScript()
{
    d->m_names->readScripts(d->m_rootObject);
}

std::optional<QString> QBPDFDocument::embeddedJavaScriptCode() const
{
    return d->m_names->embeddedJavaScriptCode();
}

void QBPDFDocument::setEmbeddedJavaScriptCode(const std::optional<QString> &code)
{
    d->m_names->setEmbeddedJavaScriptCode(code);
}

int QBPDFDocument::pageMode() const
{
    const auto mode = d->m_rootObject ? d->m_rootObject->object(QStringLiteral("PageMode")) : nullptr;
    return QBPDFStringValueOf(mode) == u"UseAttachments" ? 1 : 0;
}

bool QBPDFDocument::isPortfolio() const
{
    // The entry's presence is enough, whatever it holds. runSetupSteps() relies on this to accept
    // a document without pages.
    return d->m_rootObject && d->m_rootObject->object(QStringLiteral("Collection"));
}
