/*
 * Builds the private half of a document with its components, and passes public calls on to the
 * component that holds the state asked for. Public methods go through d; the private half reaches
 * back through q, and hands itself to objects and the lexer through holder(). Object lookups end
 * in the store, but paths that must see objects packed in object streams go through the
 * cross-reference chain first. Byte accessors run a pending rebuild before they read. The
 * components are made here, while the steps of opening, saving and rebuilding are only called.
 */
#include <QBPDFKit/document/QBPDFDocument.h>
#include "document/QBPDFDocumentDetail.h"

#include "document/DocumentDiagnostics.h"
#include "document/DocumentNames.h"
#include "document/PageList.h"
#include "document/PageReferenceIndex.h"
#include "document/FontRegistry.h"
#include "document/ParsedPageCache.h"
#include "document/PreparedPageCache.h"
#include "document/RenderingCopy.h"
#include "objects/ObjectStore.h"
#include "xref/CrossReferenceChain.h"
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include "objects/Lexer.h"
#include "security/DocumentSecurity.h"
#include "support/Log.h"
#include "support/FileBytes.h"

#include <QThreadPool>
#include <algorithm>

// The shared_ptr is a precondition, not a convenience: holder() calls shared_from_this(), which
// throws std::bad_weak_ptr for a document on the stack or in a unique_ptr.
std::shared_ptr<QBPDFDocument> QBPDFDocument::create()
{
    return std::make_shared<QBPDFDocument>();
}

// Only a reference to the document is passed on. No shared_ptr owns it yet, so nothing run from
// this constructor may call holder().
QBPDFDocument::QBPDFDocument() : d(std::make_unique<qbpdf::QBPDFDocumentPrivate>(*this))
{
}

QBPDFDocument::~QBPDFDocument() = default;

namespace qbpdf {

// Members are initialised in the order the class declares them, whatever the order here, and
// destroyed in reverse: the two page caches go before the store. m_forms is not made here and
// starts null.
QBPDFDocumentPrivate::QBPDFDocumentPrivate(QBPDFDocument &document)
    : IndirectObjectHolder(&document),
      q(document),
      m_store(std::make_unique<ObjectStore>()),
      m_crossReference(std::make_unique<CrossReferenceChain>()),
      m_security(std::make_unique<DocumentSecurity>()),
      m_fonts(std::make_unique<FontRegistry>()),
      m_renderingCopy(std::make_unique<RenderingCopy>()),
      m_pageList(std::make_unique<PageList>()),
      m_pageReferences(std::make_unique<PageReferenceIndex>()),
      m_names(std::make_unique<DocumentNames>()),
      m_diagnostics(std::make_shared<DocumentDiagnostics>()),
      m_parsedPages(std::make_unique<ParsedPageCache>()),
      m_preparedPages(std::make_unique<PreparedPageCache>())
{
}

// Defined here because the detail header only forward-declares the components, and unique_ptr
// needs the complete type to delete one. A new component needs its header included above.
QBPDFDocumentPrivate::~QBPDFDocumentPrivate() = default;

// Loads the bytes after sourceBytes() has released the data lock, so a long read does not block
// other threads that fetch or replace them. All the work is on a local handle: a replacement made
// meanwhile does not change what this call returns.
QBPDFSharedBytes QBPDFDocumentPrivate::dataRepresentation() const
{
    const QBPDFSharedBytes data = sourceBytes();
    FileBytes::loadAll(data);
    return data;
}

// The lock covers just the copying of the handle, which setDataRepresentation() may be replacing
// on another thread.
QBPDFSharedBytes QBPDFDocumentPrivate::sourceBytes() const
{
    std::lock_guard guard(m_dataMutex);
    return m_data;
}

const StandardSecurityHandler &QBPDFDocumentPrivate::securityHandler() const
{
    return m_security->handler();
}

void QBPDFDocumentPrivate::setPastDecryption(bool pastDecryption)
{
    m_security->setPastDecryption(pastDecryption);
}

quint32 QBPDFDocumentPrivate::encryptObjectNumber() const
{
    return m_security->encryptObjectNumber();
}

// The security component is itself the cipher, so the reference is valid as long as this document
// part.
ObjectCipher &QBPDFDocumentPrivate::objectCipher() const
{
    return *m_security;
}

// Accepts exactly CRLF, CR or LF; any other input, empty included, leaves the former line end in
// force. CRLF is the longest case: two characters at indexes 0 and 1 and the terminator at 2,
// which fills the three-character buffer.
void QBPDFDocumentPrivate::setEOL(QByteArrayView eol)
{
    if (eol != "\r\n" && eol != "\r" && eol != "\n")
        return;
    m_EOLLength = int(eol.size());
    std::copy(eol.begin(), eol.end(), m_EOL);
    m_EOL[m_EOLLength] = '\0';
}

LogSink *QBPDFDocumentPrivate::diagnosticsSink() const
{
    return m_diagnostics.get();
}

void QBPDFDocumentPrivate::setObject(const QBPDFObjectPtr &object, quint32 objectNumber, quint32 generation)
{
    m_store->setObject(object, objectNumber, generation);
}

std::shared_ptr<QBPDFObjectReference> QBPDFDocumentPrivate::referenceWithNumber(quint32 objectNumber, quint32 generation) const
{
    return m_store->referenceWithNumber(objectNumber, generation);
}

// The store gets holder() along with the bytes, so the document must already be owned by a
// shared_ptr, as in setUnreadObjects().
void QBPDFDocumentPrivate::setUnreadObject(quint32 objectNumber, quint32 generation, quint64 offset, const QBPDFSharedBytes &data,
                                           quint8 flags)
{
    m_store->setUnreadObject(objectNumber, generation, offset, data, flags, holder());
}

void QBPDFDocumentPrivate::setUnreadObjects(std::span<const UnreadPlacement> objects, const QBPDFSharedBytes &data, quint8 flags)
{
    m_store->setUnreadObjects(objects, data, flags, holder());
}

void QBPDFDocumentPrivate::reserveUnreadObjects(quint32 count)
{
    m_store->reserveUnreadObjects(count);
}

std::shared_ptr<QBPDFObjectReference> QBPDFDocumentPrivate::fullReferenceWithNumber(quint32 objectNumber, quint32 generation) const
{
    return m_store->fullReferenceWithNumber(objectNumber, generation);
}

bool QBPDFDocumentPrivate::hasObject(quint32 objectNumber, quint32 generation) const
{
    return m_store->hasObject(objectNumber, generation);
}

// Looks the entry up through loadedReferenceWithNumber() and not straight in the store as
// referenceWithNumber() does, so an object in a stream not read yet is found too. An unknown
// number gives null whether or not `resolved` is set.
QBPDFObjectPtr QBPDFDocumentPrivate::objectWithNumber(quint32 objectNumber, quint32 generation, bool resolved)
{
    const std::shared_ptr<QBPDFObjectReference> entry = loadedReferenceWithNumber(objectNumber, generation);
    if (!entry || !resolved)
        return entry;
    return entry->resolvedObject(); // outside the store's lock
}

void QBPDFDocumentPrivate::raiseObjectCount(quint32 count)
{
    m_store->raiseObjectCount(count);
}

quint32 QBPDFDocumentPrivate::reserveObjectNumber()
{
    return m_store->reserveObjectNumber();
}

} // namespace qbpdf

QBPDFSharedBytes QBPDFDocument::dataRepresentation() const
{
    // The rebuild must come before the read, or the caller would get bytes that lack the pending
    // changes. Going through d->q gives a non-const reference to this same document, which lets a
    // const method start it.
    d->q.updateDocDataIfOutdated();
    return d->dataRepresentation();
}

qsizetype QBPDFDocument::dataSize() const
{
    d->q.updateDocDataIfOutdated();
    // Takes the handle without loading the content, since the size alone is wanted; a document
    // without bytes counts as 0.
    const QBPDFSharedBytes data = d->sourceBytes();
    return data ? data->size() : 0;
}

// Swaps the handle only: the store, the cross-reference data and the pages stay as they were and
// are not read again here.
void QBPDFDocument::setDataRepresentation(const QBPDFSharedBytes &data)
{
    std::lock_guard guard(d->m_dataMutex);
    d->m_data = data;
}

bool QBPDFDocument::pastDecryption() const
{
    return d->m_security->pastDecryption();
}

int QBPDFDocument::encryptionStatus() const
{
    return d->m_security->encryptionStatus();
}

void QBPDFDocument::setEncryptionStatus(int status)
{
    d->m_security->setEncryptionStatus(status);
}

bool QBPDFDocument::isEncrypted() const
{
    // The answer leaves the callback as a plain value, so no reference to the handler is kept once
    // withHandler() returns. The next two methods do the same.
    return d->m_security->withHandler([](const qbpdf::StandardSecurityHandler &handler) { return handler.isEncrypted(); });
}

bool QBPDFDocument::isLocked() const
{
    return d->m_security->withHandler([](const qbpdf::StandardSecurityHandler &handler) { return handler.isLocked(); });
}

int QBPDFDocument::encryptionAlgorithm() const
{
    return d->m_security->withHandler([](const qbpdf::StandardSecurityHandler &handler) { return int(handler.encryptionAlgorithm()); });
}

QByteArray QBPDFDocument::EOL() const
{
    return d->EOL();
}

int QBPDFDocument::EOLLength() const
{
    return d->m_EOLLength;
}

QList<qbpdf::Diagnostic> QBPDFDocument::diagnostics() const
{
    return d->m_diagnostics->recorded();
}

qsizetype QBPDFDocument::releaseUnheldObjects()
{
    // While objectsChanged() holds, the store is not asked at all and the result is 0, which
    // therefore does not prove that every object is held.
    return d->objectsChanged() ? 0 : d->m_store->releaseUnheldObjects();
}

std::shared_ptr<qbpdf::IndirectObjectHolder> QBPDFDocument::objectHolder()
{
    return d->holder();
}

// Reads from the `data` passed in, not from the document's current bytes; the document serves as
// the holder of what is read.
QBPDFObjectPtr QBPDFDocument::objectAtOffset(quint64 offset, const QBPDFSharedBytes &data, QBPDFParseOptions options,
                                             quint32 objectNumber, quint32 generation)
{
    return qbpdf::Lexer::objectAtOffset(d->holder(), data, offset, options, objectNumber, generation);
}

QBPDFObjectPtr QBPDFDocument::numberAtOffset(quint64 offset, const QBPDFSharedBytes &data, QBPDFParseOptions options)
{
    return qbpdf::Lexer::numberAtOffset(d->holder(), data, offset, options);
}

void QBPDFDocument::setObject(const QBPDFObjectPtr &object, quint32 objectNumber, quint32 generation)
{
    d->setObject(object, objectNumber, generation);
}

QBPDFObjectPtr QBPDFDocument::objectWithNumber(quint32 objectNumber, quint32 generation, bool resolved)
{
    return d->objectWithNumber(objectNumber, generation, resolved);
}

QBPDFArrayList QBPDFDocument::objectsWithGeneration(quint32 generation, bool sorted, bool resolved)
{
    // Objects in streams not read yet have no entry in the store, so listing without this step
    // would leave them out. It can make the first call on a large file costly.
    d->m_crossReference->readAllObjectStreams(*d);
    return d->m_store->objectsWithGeneration(generation, sorted, resolved);
}

QBPDFArrayList QBPDFDocument::allObjectsSorted(bool sorted, bool resolved)
{
    Q_UNUSED(sorted) // the store lists by number
    d->m_crossReference->readAllObjectStreams(*d);
    return d->m_store->newestObjects(resolved);
}

qsizetype QBPDFDocument::objectEntryCount()
{
    // Even a mere count needs the streams read, for the same reason as the listings.
    d->m_crossReference->readAllObjectStreams(*d);
    return d->m_store->newestEntryCount();
}

QList<quint32> QBPDFDocument::generations() const
{
    return d->m_store->generations();
}

quint32 QBPDFDocument::objectCount() const
{
    return d->m_store->objectCount();
}

void QBPDFDocument::setObjects(const QBPDFArrayList &objects)
{
    d->m_store->setObjects(objects);
}

std::shared_ptr<QThreadPool> QBPDFDocument::operationQueueForKey(const QString &key)
{
    std::lock_guard guard(d->m_operationQueuesMutex);
    // For a new key, operator[] inserts a null slot, which is filled before the lock is released;
    // two threads asking for the same key thus get the same pool. The reference into the map is
    // used only under the lock, while the returned pointer can outlive it.
    std::shared_ptr<QThreadPool> &queue = d->m_operationQueues[key];
    if (!queue)
        queue = std::make_shared<QThreadPool>();
    return queue;
}

// May disagree with majorVersion() and minorVersion(), since a differing catalog version replaces
// only this text: a header of 1.4 with a catalog of 1.7 gives 1.7 here, but still major 1 and
// minor 4.
QString QBPDFDocument::pdfVersion() const
{
    return d->m_pdfVersion;
}

quint64 QBPDFDocument::majorVersion() const
{
    return d->m_majorVersion;
}

quint64 QBPDFDocument::minorVersion() const
{
    return d->m_minorVersion;
}

bool QBPDFDocument::repairTry() const
{
    return d->m_repairTry;
}

// Outranks repairTry() in openAttempt(): with this set the attempt is 3 whatever the other says,
// with repairTry() alone it is 2, and with neither it is 1.
bool QBPDFDocument::secondTry() const
{
    return d->m_secondTry;
}

bool QBPDFDocument::wasOpenedOnSecondTry() const
{
    return d->m_wasOpenedOnSecondTry;
}

bool QBPDFDocument::noRemoveImprints() const
{
    return d->m_noRemoveImprints;
}

bool QBPDFDocument::noRemoveRotation() const
{
    return d->m_noRemoveRotation;
}

QString QBPDFDocument::fileURL() const
{
    return d->m_fileURL;
}

void QBPDFDocument::setFileURL(const QString &fileURL)
{
    d->m_fileURL = fileURL;
}

std::shared_ptr<QBPDFObjectDictionary> QBPDFDocument::rootObject() const
{
    return d->m_rootObject;
}

// Replaces the held pointer only; the trailer's own Root entry is not touched here.
void QBPDFDocument::setRootObject(const std::shared_ptr<QBPDFObjectDictionary> &root)
{
    d->m_rootObject = root;
}

std::shared_ptr<QBPDFObjectArray> QBPDFDocument::documentID() const
{
    return d->m_documentID;
}

std::shared_ptr<QBPDFObjectDictionary> QBPDFDocument::encryptDictionary() const
{
    return d->m_encryptDictionary;
}

void QBPDFDocument::refreshDocData()
{
    refreshDocDataWithResetPageContent(true);
}

std::shared_ptr<QBPDFObjectDictionary> QBPDFDocument::pagesObject() const
{
    return d->m_pagesObject;
}

bool QBPDFDocument::hadFormSubmitInstructionsOnOpen() const
{
    return d->m_hadFormSubmitInstructionsOnOpen;
}

// Hands out the live list, not a snapshot. Copy it before a loop that may add or remove pages; a
// QList copy is cheap, as its storage is shared until one side changes.
const QList<std::shared_ptr<QBPDFPage>> &QBPDFDocument::pages() const
{
    return d->m_pages;
}

// The result is unsigned, so pageCount() - 1 wraps to a huge number for a document without pages;
// test for 0 first.
quint64 QBPDFDocument::pageCount() const
{
    return quint64(d->m_pages.size());
}

QString QBPDFDocument::originalID() const
{
    return documentID(0);
}

QString QBPDFDocument::modifiedID() const
{
    return documentID(1);
}

void QBPDFDocument::updateDocData()
{
    updateDocDataWithResetPageContent(true);
}

// There is no separate flag: setting an identity requests the signature and setting null withdraws
// it.
bool QBPDFDocument::shouldSignDigitallyOnNextSave() const
{
    return d->m_signingIdentity != nullptr;
}

std::shared_ptr<void> QBPDFDocument::signingIdentity() const
{
    return d->m_signingIdentity;
}

void QBPDFDocument::setSigningIdentity(const std::shared_ptr<void> &identity)
{
    d->m_signingIdentity = identity;
}

std::shared_ptr<QBPDFAnnotation> QBPDFDocument::signatureWidgetToSignDigitally() const
{
    return d->m_signatureWidget;
}

void QBPDFDocument::setSignatureWidgetToSignDigitally(const std::shared_ptr<QBPDFAnnotation> &widget)
{
    d->m_signatureWidget = widget;
}

bool QBPDFDocument::digitallySigned() const
{
    return d->m_digitallySigned;
}

void QBPDFDocument::setDigitallySigned(bool signedDocument)
{
    d->m_digitallySigned = signedDocument;
}

std::shared_ptr<QBPDFOutline> QBPDFDocument::bookmarksOutlineRoot() const
{
    return d->m_bookmarksOutlineRoot;
}

void QBPDFDocument::setBookmarksOutlineRoot(const std::shared_ptr<QBPDFOutline> &item)
{
    d->m_bookmarksOutlineRoot = item;
}

bool QBPDFDocument::skipRefreshingDocData() const
{
    return d->m_skipRefreshingDocData;
}

void QBPDFDocument::setSkipRefreshingDocData(bool skip)
{
    d->m_skipRefreshingDocData = skip;
}

int QBPDFDocument::wholeFileRewrites() const
{
    // A pending rebuild is made first, so that the count is read after it and not before.
    d->q.updateDocDataIfOutdated();
    return d->m_wholeFileRewrites;
}
