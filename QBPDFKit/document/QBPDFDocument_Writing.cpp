#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/document/QBPDFFileReadAhead.h>
#include <QBPDFKit/document/QBPDFRewriteForStoring.h>
#include "document/QBPDFDocumentDetail.h"
#include "document/RenderingCopy.h"

#include "document/DocumentSaving.h"
#include "objects/ObjectStore.h"
#include "security/DocumentSecurity.h"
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

// Whether the parsed `held` can take the value of `read`, the same object as the update has
// it: only a dictionary or an array of the same kind can take it in place.
bool canTakeValue(const QBPDFObjectPtr &held, const QBPDFObjectPtr &read)
{
    return held && read && held->objectType() == read->objectType()
        && (held->objectType() == QBPDFObjectTypeDictionary || held->objectType() == QBPDFObjectTypeArray);
}

void takeValue(const QBPDFObjectPtr &held, const QBPDFObjectPtr &read)
{
    if (held->objectType() == QBPDFObjectTypeDictionary)
        std::static_pointer_cast<QBPDFObjectDictionary>(held)->setDictionaryValue(read->dictionaryValue());
    else
        std::static_pointer_cast<QBPDFObjectArray>(held)->setArrayValue(read->arrayValue());
}

// The text of the trailer's Encrypt entry (a reference or a direct dictionary); empty without one.
QByteArray encryptEntryOf(const std::shared_ptr<QBPDFTrailer> &trailer)
{
    const auto trailerDictionary = trailer ? trailer->trailerDictionary() : nullptr;
    const QBPDFObjectPtr encrypt = trailerDictionary ? trailerDictionary->dictionaryValue().value(QStringLiteral("Encrypt")) : nullptr;
    return encrypt ? encrypt->directObject() : QByteArray();
}

}

std::optional<std::vector<qbpdf::QBPDFDocumentPrivate::Relocation>>
qbpdf::QBPDFDocumentPrivate::relocationsFor(const XrefView &after, const XrefView &before, const QBPDFSharedBytes &fresh,
                                            bool fromThisDocument)
{
    const std::shared_ptr<IndirectObjectHolder> self = holder();
    std::vector<Relocation> relocations;
    for (const XrefView::Entry &entry : after.sortedEntries()) {
        const std::optional<XrefView::Entry> was = before.entry(entry.number, entry.generation);
        if (was == entry)
            continue;
        const std::optional<qsizetype> body
            = entry.compressed ? std::nullopt : XrefScanner::bodyOffset(QByteArrayView(*fresh), qsizetype(entry.offset), kHeaderWindow);
        if (!body)
            return std::nullopt;
        Relocation relocation{entry.number, entry.generation, quint64(*body), nullptr};
        if (m_store->holdsParse(entry.number, entry.generation)) {
            // A number the file did not have, held by a document the update was not written
            // from, is another object than the update's.
            if (!was && !fromThisDocument)
                return std::nullopt;
            relocation.read = QBPDFObjectReference::parseTarget(self, {fresh, relocation.body, 0}, entry.number,
                                                                entry.generation, false, false);
            if (!canTakeValue(q.objectWithNumber(entry.number, entry.generation, true), relocation.read))
                return std::nullopt;
        }
        relocations.push_back(std::move(relocation));
    }
    return relocations;
}

bool qbpdf::QBPDFDocumentPrivate::adoptAppendedUpdate(const QBPDFSharedBytes &fresh, bool fromThisDocument)
{
    const QBPDFSharedBytes old = sourceBytes();
    const std::shared_ptr<const XrefView> before = m_crossReference->sharedView();
    // An encrypted file's objects are decrypted as they are read, and so are the update's when
    // the document still reads the file's own bytes and the update keeps its Encrypt dictionary.
    const QByteArray encryptEntry = encryptEntryOf(trailer());
    const bool encrypted = securityHandler().encryptDictionary().has_value();
    if (!old || !fresh || !before || wasRepaired() || (encrypted && (q.pastDecryption() || encryptEntry.isEmpty()))
        || fresh->size() <= old->size())
        return false;
    // Everything that can refuse the update is looked at before the document changes: refused,
    // it reads as before and the caller reads the whole file in its place.
    std::unique_ptr<CrossReferenceChain> read;
    std::optional<std::vector<Relocation>> relocations;
    try {
        // Most updates append one section to the chain read already: only that one is read.
        read = CrossReferenceChain::readAppendedSection(holder(), fresh, *m_crossReference);
        if (!read)
            read = CrossReferenceChain::readUnregistered(holder(), fresh);
        // A cross-reference stream of the update's would itself be taken for one of its objects.
        if (!read || read->trailer()->hasXRefStm() || (encrypted && encryptEntryOf(read->trailer()) != encryptEntry))
            return false;
        relocations = relocationsFor(read->readEntries(), *before, fresh, fromThisDocument);
    } catch (const qbpdf::NamedException &) {
        return false;
    }
    if (!relocations)
        return false;
    takeInUpdate(old, fresh, std::move(*read), *relocations);
    return true;
}

void qbpdf::QBPDFDocumentPrivate::takeInUpdate(const QBPDFSharedBytes &old, const QBPDFSharedBytes &fresh,
                                               CrossReferenceChain &&read, const std::vector<Relocation> &relocations)
{
    const quint32 numbersInUse = q.objectCount();
    const CrossReferenceChain::Found found = read.found();
    // What reads from the old bytes reads the same from the new ones, which let them go.
    m_store->replaceSource(old, fresh);
    q.setDataRepresentation(fresh);
    m_crossReference->takeSections(std::move(read));
    // Older sections taken over from the old chain read the new bytes too, which let the old go.
    m_crossReference->trailer()->replaceSourceBytes(old, fresh);
    raiseObjectCount(std::max({numbersInUse, found.size, found.maxObjectNumber}));
    {
        // Bringing objects up to date is no change of the document's.
        const qbpdf::UnnotedObjectChanges unnoted(*this);
        for (const Relocation &relocation : relocations) {
            if (m_store->relocate(relocation.number, relocation.generation, relocation.body, fresh))
                continue;
            const QBPDFObjectPtr held = q.objectWithNumber(relocation.number, relocation.generation, true);
            // Parsed since it was looked at: read now, as the update has it.
            const QBPDFObjectPtr value = relocation.read ? relocation.read
                                                         : QBPDFObjectReference::parseTarget(holder(), {fresh, relocation.body, 0},
                                                                                             relocation.number, relocation.generation,
                                                                                             false, false);
            if (canTakeValue(held, value))
                takeValue(held, value);
        }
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
}

bool qbpdf::QBPDFDocumentPrivate::adoptEncryptedUpdate(const QBPDFSharedBytes &fresh)
{
    if (m_skipRefreshingDocData || !adoptAppendedUpdate(fresh, false))
        return false;
    m_rewritesAtSavedBytes = m_wholeFileRewrites;
    return true;
}

bool qbpdf::QBPDFDocumentPrivate::readEncryptedFileAgain(const QBPDFSharedBytes &fresh)
{
    if (m_skipRefreshingDocData || !m_fileBeforeDecryption || !q.pastDecryption() || !m_encryptDictionary || !fresh)
        return false;
    const quint32 numbersInUse = q.objectCount();
    m_fileBeforeDecryption.reset();
    setPastDecryption(false);
    q.setDataRepresentation(fresh);
    m_security->setEncryptObjectNumber(m_encryptDictionary->objectNumber());
    q.refreshDocDataWithResetPageContent(false);
    raiseObjectCount(numbersInUse);
    m_rewritesAtSavedBytes = m_wholeFileRewrites;
    prepareDisplayCopy();
    // Decrypted again for the renderer, the new file kept for the next update.
    q.updateCGDocument(std::nullopt);
    return true;
}

QBPDFSharedBytes qbpdf::QBPDFDocumentPrivate::fileToExtend() const
{
    // Asked first: a rebuild still owed is made now and counts.
    const int rewrites = q.wholeFileRewrites();
    if (wasRepaired())
        return nullptr;
    if (rewrites == m_rewritesAtSavedBytes)
        return q.dataRepresentation();
    return rewrites == m_rewritesAtDecryption ? m_fileBeforeDecryption : nullptr;
}
