#include <QBPDFKit/document/QBPDFDocument.h>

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

std::shared_ptr<QBPDFDocument> QBPDFDocument::create()
{
    return std::make_shared<QBPDFDocument>();
}

QBPDFDocument::QBPDFDocument()
    : qbpdf::IndirectObjectHolder(this),
      m_store(std::make_unique<qbpdf::ObjectStore>()),
      m_crossReference(std::make_unique<qbpdf::CrossReferenceChain>()),
      m_security(std::make_unique<qbpdf::DocumentSecurity>()),
      m_fonts(std::make_unique<qbpdf::FontRegistry>()),
      m_renderingCopy(std::make_unique<qbpdf::RenderingCopy>()),
      m_pageList(std::make_unique<qbpdf::PageList>()),
      m_pageReferences(std::make_unique<qbpdf::PageReferenceIndex>()),
      m_names(std::make_unique<qbpdf::DocumentNames>()),
      m_diagnostics(std::make_shared<qbpdf::DocumentDiagnostics>()),
      m_parsedPages(std::make_unique<qbpdf::ParsedPageCache>()),
      m_preparedPages(std::make_unique<qbpdf::PreparedPageCache>())
{
}

QBPDFDocument::~QBPDFDocument() = default;

QBPDFSharedBytes QBPDFDocument::dataRepresentation() const
{
    const QBPDFSharedBytes data = sourceBytes();
    qbpdf::FileBytes::loadAll(data);
    return data;
}

QBPDFSharedBytes QBPDFDocument::sourceBytes() const
{
    std::lock_guard guard(m_dataMutex);
    return m_data;
}

void QBPDFDocument::setDataRepresentation(const QBPDFSharedBytes &data)
{
    std::lock_guard guard(m_dataMutex);
    m_data = data;
}

const qbpdf::StandardSecurityHandler &QBPDFDocument::securityHandler() const
{
    return m_security->handler();
}

bool QBPDFDocument::pastDecryption() const
{
    return m_security->pastDecryption();
}

void QBPDFDocument::setPastDecryption(bool pastDecryption)
{
    m_security->setPastDecryption(pastDecryption);
}

int QBPDFDocument::encryptionStatus() const
{
    return m_security->encryptionStatus();
}

void QBPDFDocument::setEncryptionStatus(int status)
{
    m_security->setEncryptionStatus(status);
}

quint32 QBPDFDocument::encryptObjectNumber() const
{
    return m_security->encryptObjectNumber();
}

qbpdf::ObjectCipher &QBPDFDocument::objectCipher() const
{
    return *m_security;
}

bool QBPDFDocument::isEncrypted() const
{
    return m_security->withHandler([](const qbpdf::StandardSecurityHandler &handler) { return handler.isEncrypted(); });
}

bool QBPDFDocument::isLocked() const
{
    return m_security->withHandler([](const qbpdf::StandardSecurityHandler &handler) { return handler.isLocked(); });
}

int QBPDFDocument::encryptionAlgorithm() const
{
    return m_security->withHandler([](const qbpdf::StandardSecurityHandler &handler) { return int(handler.encryptionAlgorithm()); });
}

void QBPDFDocument::setEOL(QByteArrayView eol)
{
    if (eol != "\r\n" && eol != "\r" && eol != "\n")
        return;
    m_EOLLength = int(eol.size());
    std::copy(eol.begin(), eol.end(), m_EOL);
    m_EOL[m_EOLLength] = '\0';
}

QList<qbpdf::Diagnostic> QBPDFDocument::diagnostics() const
{
    return m_diagnostics->recorded();
}

qbpdf::LogSink *QBPDFDocument::diagnosticsSink() const
{
    return m_diagnostics.get();
}

QBPDFObjectPtr QBPDFDocument::objectAtOffset(quint64 offset, const QBPDFSharedBytes &data, QBPDFParseOptions options,
                                             quint32 objectNumber, quint32 generation)
{
    return qbpdf::Lexer::objectAtOffset(shared_from_this(), data, offset, options, objectNumber, generation);
}

QBPDFObjectPtr QBPDFDocument::numberAtOffset(quint64 offset, const QBPDFSharedBytes &data, QBPDFParseOptions options)
{
    return qbpdf::Lexer::numberAtOffset(shared_from_this(), data, offset, options);
}

void QBPDFDocument::resetObjectStore()
{
    m_store->reset();
}

void QBPDFDocument::setObject(const QBPDFObjectPtr &object, quint32 objectNumber, quint32 generation)
{
    m_store->setObject(object, objectNumber, generation);
}

std::shared_ptr<QBPDFObjectReference> QBPDFDocument::referenceWithNumber(quint32 objectNumber, quint32 generation) const
{
    return m_store->referenceWithNumber(objectNumber, generation);
}

void QBPDFDocument::setUnreadObject(quint32 objectNumber, quint32 generation, quint64 offset, const QBPDFSharedBytes &data,
                                    quint8 flags)
{
    m_store->setUnreadObject(objectNumber, generation, offset, data, flags, shared_from_this());
}

void QBPDFDocument::setUnreadObjects(std::span<const qbpdf::UnreadPlacement> objects, const QBPDFSharedBytes &data, quint8 flags)
{
    m_store->setUnreadObjects(objects, data, flags, shared_from_this());
}

void QBPDFDocument::reserveUnreadObjects(quint32 count)
{
    m_store->reserveUnreadObjects(count);
}

std::shared_ptr<QBPDFObjectReference> QBPDFDocument::fullReferenceWithNumber(quint32 objectNumber, quint32 generation) const
{
    return m_store->fullReferenceWithNumber(objectNumber, generation);
}

bool QBPDFDocument::hasObject(quint32 objectNumber, quint32 generation) const
{
    return m_store->hasObject(objectNumber, generation);
}

QBPDFObjectPtr QBPDFDocument::objectWithNumber(quint32 objectNumber, quint32 generation, bool resolved)
{
    const std::shared_ptr<QBPDFObjectReference> entry = loadedReferenceWithNumber(objectNumber, generation);
    if (!entry || !resolved)
        return entry;
    return entry->resolvedObject(); // outside the store's lock
}

QBPDFArrayList QBPDFDocument::objectsWithGeneration(quint32 generation, bool sorted, bool resolved)
{
    m_crossReference->readAllObjectStreams(*this);
    return m_store->objectsWithGeneration(generation, sorted, resolved);
}

QBPDFArrayList QBPDFDocument::allObjectsSorted(bool sorted, bool resolved)
{
    Q_UNUSED(sorted) // the store lists by number
    m_crossReference->readAllObjectStreams(*this);
    return m_store->newestObjects(resolved);
}

qsizetype QBPDFDocument::objectEntryCount()
{
    m_crossReference->readAllObjectStreams(*this);
    return m_store->newestEntryCount();
}

QList<quint32> QBPDFDocument::generations() const
{
    return m_store->generations();
}

void QBPDFDocument::raiseObjectCount(quint32 count)
{
    m_store->raiseObjectCount(count);
}

quint32 QBPDFDocument::reserveObjectNumber()
{
    return m_store->reserveObjectNumber();
}

quint32 QBPDFDocument::objectCount() const
{
    return m_store->objectCount();
}

void QBPDFDocument::setObjects(const QBPDFArrayList &objects)
{
    m_store->setObjects(objects);
}

std::shared_ptr<QThreadPool> QBPDFDocument::operationQueueForKey(const QString &key)
{
    std::lock_guard guard(m_operationQueuesMutex);
    std::shared_ptr<QThreadPool> &queue = m_operationQueues[key];
    if (!queue)
        queue = std::make_shared<QThreadPool>();
    return queue;
}
