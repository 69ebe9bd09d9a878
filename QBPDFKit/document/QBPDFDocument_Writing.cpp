#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/document/QBPDFFileReadAhead.h>
#include <QBPDFKit/document/QBPDFRewriteForStoring.h>
#include "document/QBPDFDocumentDetail.h"
#include "document/RenderingCopy.h"

#include "document/DocumentSaving.h"
#include "objects/ObjectStore.h"
#include "security/StandardSecurityHandler.h"
#include "support/FileBytes.h"
#include "xref/CrossReferenceChain.h"
#include "xref/QBPDFTrailer.h"
#include "xref/XrefScanner.h"
#include "xref/XrefView.h"

#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/support/QBPDFException.h>

QByteArray QBPDFDocument::dataRepresentationForUpdatedDocument()
{
    return qbpdf::documentSavingFunctions().saveFullRewriteToMemory(shared_from_this());
}

QByteArray QBPDFDocument::dataRepresentationForStoring()
{
    const auto bytes = QBPDFRewriteForStoring(*this);
    return bytes ? bytes() : QByteArray();
}

std::function<QByteArray()> QBPDFRewriteForStoring(QBPDFDocument &document)
{
    return qbpdf::documentSavingFunctions().saveFullRewriteForStoring(document.shared_from_this());
}

std::function<void()> QBPDFFileReadAhead(QBPDFDocument &document)
{
    const QBPDFSharedBytes bytes = qbpdf::documentDetail(document).sourceBytes();
    const qbpdf::FileBytes *file = qbpdf::FileBytes::backing(bytes);
    const bool reads = file && !file->isLoaded(0, file->size());
    // Only plain bytes are copied through, so only they are scanned.
    const qbpdf::StandardSecurityHandler &security = qbpdf::documentDetail(document).securityHandler();
    const std::function<void()> rewriteAhead = qbpdf::documentSavingFunctions().rewriteAhead(
        document, !security.encryptDictionary() && security.encryptKey().isEmpty());
    return [bytes, reads, rewriteAhead] {
        try {
            if (reads)
                qbpdf::FileBytes::loadAllInParts(bytes);
            rewriteAhead();
        } catch (const qbpdf::NamedException &) {
            // The file changed or cannot be read: the document's own reads report it.
        }
    };
}

bool QBPDFDocument::adoptStoredRewrite(const QByteArray &stored)
{
    return qbpdf::documentSavingFunctions().adoptStoredRewrite(shared_from_this(), stored);
}

bool QBPDFDocument::writeToURL(const QString &path, QString *error)
{
    return qbpdf::documentSavingFunctions().saveFullRewriteToFile(shared_from_this(), path, error);
}

QByteArray QBPDFDocument::dataRepresentationForIncrementalUpdate(const QByteArray &original, QString *error)
{
    return qbpdf::documentSavingFunctions().saveIncrementalUpdateToMemory(shared_from_this(), original, error);
}

bool QBPDFDocument::writeIncrementalUpdateToURL(const QString &path, const QByteArray &original, QString *error)
{
    return qbpdf::documentSavingFunctions().saveIncrementalUpdateToFile(shared_from_this(), path, original, error);
}

void qbpdf::QBPDFDocumentPrivate::adoptSavedData(const QBPDFSharedBytes &bytes, SavedBytes saved)
{
    if (m_skipRefreshingDocData)
        return;
    // The pages' parses stay: the application's objects for their content and the undo steps
    // of content edits point into them, and what was saved is what they parsed.
    if (saved == SavedBytes::rewrite || !adoptAppendedUpdate(bytes, saved == SavedBytes::updateFromDocument))
        adoptRewrite(bytes, false);
    m_rewritesAtSavedBytes = m_wholeFileRewrites;
}

namespace {

// How far from an entry's offset the "obj" keyword may stand.
constexpr qsizetype kHeaderWindow = 256;

// Gives the parsed `held` the value of `read`, the same object as the update has it: only a
// dictionary or an array of the same kind can take it in place.
bool takeValue(const QBPDFObjectPtr &held, const QBPDFObjectPtr &read)
{
    if (!held || !read || held->objectType() != read->objectType())
        return false;
    if (held->objectType() == QBPDFObjectTypeDictionary) {
        std::static_pointer_cast<QBPDFObjectDictionary>(held)->setDictionaryValue(read->dictionaryValue());
        return true;
    }
    if (held->objectType() == QBPDFObjectTypeArray) {
        std::static_pointer_cast<QBPDFObjectArray>(held)->setArrayValue(read->arrayValue());
        return true;
    }
    return false;
}

}

bool qbpdf::QBPDFDocumentPrivate::adoptAppendedUpdate(const QBPDFSharedBytes &fresh, bool fromThisDocument)
{
    const QBPDFSharedBytes old = sourceBytes();
    const std::shared_ptr<const XrefView> before = m_crossReference->sharedView();
    // An encrypted file's objects are decrypted as they are read, and so are the update's when
    // the document still reads the file's own bytes and the update keeps its Encrypt dictionary.
    const QByteArray encryptEntry = trailerEncryptEntry();
    const bool encrypted = securityHandler().encryptDictionary().has_value();
    if (!old || !fresh || !before || wasRepaired() || (encrypted && (q.pastDecryption() || encryptEntry.isEmpty()))
        || fresh->size() <= old->size())
        return false;
    try {
        const quint32 numbersInUse = q.objectCount();
        // What reads from the old bytes reads the same from the new ones, which let them go.
        m_store->replaceSource(old, fresh);
        q.setDataRepresentation(fresh);
        if (!q.workTrailer() || (encrypted && trailerEncryptEntry() != encryptEntry))
            return false;
        raiseObjectCount(numbersInUse);
        // Bringing objects up to date is no change of the document's.
        const qbpdf::UnnotedObjectChanges unnoted(*this);
        const std::shared_ptr<IndirectObjectHolder> self = holder();
        for (const XrefView::Entry &entry : m_crossReference->view().sortedEntries()) {
            const std::optional<XrefView::Entry> was = before->entry(entry.number, entry.generation);
            if (was == entry)
                continue;
            const std::optional<qsizetype> body
                = entry.compressed ? std::nullopt : XrefScanner::bodyOffset(QByteArrayView(*fresh), qsizetype(entry.offset), kHeaderWindow);
            if (!body)
                return false;
            if (m_store->relocate(entry.number, entry.generation, quint64(*body), fresh))
                continue;
            // A number the file did not have, held by a document the update was not written
            // from, is another object than the update's.
            if (!was && !fromThisDocument)
                return false;
            const QBPDFObjectPtr read = QBPDFObjectReference::parseTarget(self, {fresh, quint64(*body), 0}, entry.number,
                                                                          entry.generation, false, false);
            if (!takeValue(q.objectWithNumber(entry.number, entry.generation, true), read))
                return false;
        }
    } catch (const qbpdf::NamedException &) {
        return false;
    }
    // These bytes hold every change made so far.
    m_docDataOutdated = false;
    m_rebuildBeforeSave = false;
    m_changesAtStoredRewrite.reset();
    m_rootObject = trailerRoot();
    q.checkForFormFields();
    prepareDisplayCopy();
    std::lock_guard guard(m_rebuildLock);
    // An encrypted file is drawn with the password it was opened with.
    q.updateCGDocument(m_renderingCopy->lastPassword());
    return true;
}

bool qbpdf::QBPDFDocumentPrivate::adoptEncryptedUpdate(const QBPDFSharedBytes &fresh)
{
    if (m_skipRefreshingDocData || !adoptAppendedUpdate(fresh, false))
        return false;
    m_rewritesAtSavedBytes = m_wholeFileRewrites;
    return true;
}
