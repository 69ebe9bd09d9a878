#include <QBPDFKit/document/QBPDFDocument.h>
#include "document/QBPDFDocumentDetail.h"

#include <QIODevice>

#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectDirectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectNull.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/support/NotificationCenter.h>
#include <QBPDFKit/syntax/QBPDFUtilities.h>
#include "objects/SourceObject.h"
#include "security/DocumentSecurity.h"
#include "support/ByteReservation.h"
#include "support/Log.h"
#include "support/SpoolFile.h"
#include "xref/CrossReferenceTable.h"
#include "xref/QBPDFTrailer.h"

namespace {
// Room for the table and trailer of a rewrite beyond the size of its objects.
constexpr qsizetype kRewriteSlack = 64 * 1024;
// The output is handed on in parts of about this size.
constexpr qsizetype kRewritePart = 1 << 20;
// Rewrites of files at least this large go through a temporary file instead of memory.
constexpr qsizetype kSpooledRewrite = 8 * 1024 * 1024;

// A version as major and minor number; compares in that order.
using PdfVersion = std::pair<quint64, quint64>;

// "1.7" as {1, 7}; none for anything else.
std::optional<PdfVersion> parseVersion(const QString &text)
{
    const qsizetype point = text.indexOf(u'.');
    bool majorRead = false;
    bool minorRead = false;
    const quint64 major = text.left(point).toULongLong(&majorRead);
    const quint64 minor = point < 0 ? 0 : text.mid(point + 1).toULongLong(&minorRead);
    if (!majorRead || (point >= 0 && !minorRead))
        return std::nullopt;
    return PdfVersion{major, minor};
}

// The oldest version that has the standard security handler of revision R (and its cipher).
PdfVersion versionForRevision(quint64 revision, bool aes)
{
    switch (revision) {
    case 0: case 1: case 2: return {1, 3};
    case 3: return {1, 4};
    case 4: return aes ? PdfVersion{1, 6} : PdfVersion{1, 5};
    case 5: return {1, 7};
    default: return {2, 0};
    }
}

QString typeOf(const QBPDFObjectPtr &object)
{
    // Only the entry is looked at: resolving the whole dictionary would parse all it refers to.
    const auto stream = object->objectType() == QBPDFObjectTypeStream ? std::dynamic_pointer_cast<QBPDFObjectStream>(object) : nullptr;
    const auto dictionary = stream ? stream->dictionary() : nullptr;
    return dictionary ? QBPDFStringValueOf(dictionary->object(QStringLiteral("Type"))) : QString();
}
}

QByteArray QBPDFDocument::changedDocData()
{
    return d->fullRewrite(false);
}

bool QBPDFDocument::writeChangedDocData(QIODevice &device)
{
    bool written = true;
    d->fullRewrite(false, [&device, &written](QByteArrayView part) {
        written = written && device.write(part.data(), part.size()) == part.size();
    });
    return written;
}

QByteArray qbpdf::QBPDFDocumentPrivate::fullRewrite(bool keepEncryption)
{
    QByteArray output;
    // A rewrite is about as large as the file it was read from: growing the buffer step by
    // step would copy it again and again.
    const QBPDFSharedBytes current = dataRepresentation();
    const qsizetype expected = current ? current->size() : 0;
    qbpdf::reserveBytes(output, expected + expected / 8 + kRewriteSlack);
    fullRewrite(keepEncryption, [&output](QByteArrayView part) { output.append(part); });
    // A small rewrite gives its slack back, cheaply: an annotation's appearance is such a
    // rewrite, and a page keeps thousands of them.
    if (output.size() < kRewritePart)
        output.squeeze();
    return output;
}

QBPDFSharedBytes qbpdf::QBPDFDocumentPrivate::rewrittenBytes()
{
    // The old bytes and the new would otherwise both lie whole in memory while the new are made;
    // the file's are read back only where they are used.
    const QBPDFSharedBytes current = dataRepresentation();
    if (current && current->size() >= kSpooledRewrite) {
        qbpdf::SpoolFile spool;
        if (spool.isOpen()) {
            fullRewrite(false, [&spool](QByteArrayView part) { spool.append(part); });
            if (QBPDFSharedBytes bytes = spool.bytes())
                return bytes;
        }
    }
    return std::make_shared<const QByteArray>(fullRewrite(false));
}

void qbpdf::QBPDFDocumentPrivate::fullRewrite(bool keepEncryption, const std::function<void(QByteArrayView)> &sink)
{
    const bool encrypt = keepEncryption && securityHandler().encryptDictionary() && !securityHandler().encryptKey().isEmpty();
    // Containers not read yet would be written as the file has them: still encrypted, or not encrypted.
    const bool stillEncrypted = !q.pastDecryption() && q.encryptionStatus() == QBPDFEncryptionStatusDecryptOnRead
                                && !securityHandler().encryptKey().isEmpty();
    if (encrypt || stillEncrypted)
        q.decryptAllObjects();
    const int savedStatus = q.encryptionStatus();
    q.setEncryptionStatus(encrypt ? QBPDFEncryptionStatusEncryptOnWrite
                                  : q.pastDecryption() ? QBPDFEncryptionStatusPlain : QBPDFEncryptionStatusDecryptOnRead);
    const QByteArray eol = EOL();
    // The output goes to the sink in parts through one buffer, never held whole here.
    QByteArray output;
    output.reserve(kRewritePart + kRewriteSlack);
    quint64 passed = 0;
    const auto position = [&] { return passed + quint64(output.size()); };
    const auto pass = [&](qsizetype atLeast) {
        if (output.size() < atLeast)
            return;
        sink(output);
        passed += quint64(output.size());
        output.truncate(0);
    };
    output += "%PDF-" + writtenVersion(encrypt) + eol;

    // Objects never parsed go out as their plain source bytes have them.
    const bool plainSource = !encrypt && (q.pastDecryption() || !securityHandler().encryptDictionary());
    const quint32 encryptObject = encryptObjectNumber();
    qbpdf::CrossReferenceTable table(eol);
    QBPDFArrayList objectStreams;
    // Nearly every file has objects of generation 0 only: those are listed without merging
    // the newest entry of each number out of several generations.
    QBPDFArrayList listed = q.objectsWithGeneration(0, true, false);
    if (q.generations().size() > 1)
        listed = q.allObjectsSorted(true, false);
    for (const QBPDFObjectPtr &entry : listed) {
        const std::optional<qbpdf::SourceObject> source = plainSource ? qbpdf::SourceObject::ofUnparsedEntry(entry, nullptr)
                                                                      : std::nullopt;
        if (source && !source->isLayoutStream() && entry->objectNumber() <= qbpdf::CrossReferenceTable::kMaxObjectNumber) {
            const quint32 number = entry->objectNumber();
            if (source->isNull() || number == encryptObject)
                continue;
            table.addObject(number, entry->generation(), position(), true);
            source->appendIndirectObject(output, number, entry->generation(), eol);
            pass(kRewritePart);
            continue;
        }
        const QBPDFObjectPtr object = entry ? entry->resolvedObject() : nullptr;
        if (!object)
            continue;
        const quint32 number = object->objectNumber();
        const QBPDFObjectType type = object->objectType();
        if (number == 0 || number > qbpdf::CrossReferenceTable::kMaxObjectNumber) {
            qbpdf::logLine(QStringLiteral("Not writing object with out-of-range number %1").arg(number));
            continue;
        }
        const QString streamType = typeOf(object);
        if (streamType == u"ObjStm" || streamType == u"XRef") {
            if (streamType == u"ObjStm")
                objectStreams.append(object);
            continue;
        }
        // Nulls are not written; a reference here is an object that could not be read.
        if (type == QBPDFObjectTypeNull || type == QBPDFObjectTypeReference)
            continue;
        // The trailer carries the Encrypt dictionary in force, when there is one.
        if (number == encryptObject)
            continue;
        table.addObject(number, object->generation(), position(), type != QBPDFObjectTypeUnknown);
        object->appendIndirectObject(output);
        pass(kRewritePart);
    }
    const quint32 highest = table.highestNumber();
    for (const QBPDFObjectPtr &stream : objectStreams)
        setObject(QBPDFMakeNullWithID(holder(), stream->objectNumber(), stream->generation()),
                  stream->objectNumber(), stream->generation());

    const quint64 startxref = position();
    output += table.text(qbpdf::CrossReferenceTable::Layout::Full);

    const auto trailerDictionary = trailer() ? trailer()->trailerDictionary() : nullptr;
    QBPDFDictionaryMap entries = trailerDictionary ? trailerDictionary->dictionaryValue() : QBPDFDictionaryMap();
    for (const QString &key : qbpdf::CrossReferenceTable::sectionKeys())
        entries.remove(key);
    // Size is always one more than the highest number listed: a larger one makes readers
    // look for objects the table does not have.
    entries.insert(QStringLiteral("Size"), QBPDFMakeDirectInteger(qint64(highest) + 1));
    if (m_documentID)
        entries.insert(QStringLiteral("ID"), m_documentID);
    if (encrypt)
        addEncryptionToTrailer(entries);
    output += "trailer" + eol + QBPDFMakeDictionary(entries)->directObject();
    output += eol + "startxref" + eol + QByteArray::number(startxref) + eol + "%%EOF" + eol;
    pass(0);
    q.setEncryptionStatus(savedStatus);
}

void qbpdf::QBPDFDocumentPrivate::addEncryptionToTrailer(QBPDFDictionaryMap &entries) const
{
    if (!securityHandler().encryptDictionary())
        return;
    // The first ID string is part of the key of revisions 2 to 4: it goes out as the key has it.
    QBPDFArrayList id = m_documentID ? m_documentID->arrayValue() : QBPDFArrayList();
    const QBPDFObjectPtr first = QBPDFMakeStringUsingData(securityHandler().documentID());
    if (id.isEmpty())
        id = {first, QBPDFMakeStringUsingData(q.uuidData())};
    id[0] = first;
    entries.insert(QStringLiteral("ID"), QBPDFMakeArray(id));
    entries.insert(QStringLiteral("Encrypt"), QBPDFMakeDictionary(securityHandler().encryptDictionary()->dictionaryEntries()));
}

QByteArray qbpdf::QBPDFDocumentPrivate::writtenVersion(bool encrypted) const
{
    // The document's version is the higher of its header and its catalog's Version; a rewrite
    // never claims less than that, nor less than its encryption needs.
    PdfVersion version = std::max(PdfVersion{1, 3}, PdfVersion{m_majorVersion, m_minorVersion});
    const auto catalogVersion = m_rootObject ? m_rootObject->nameFor(QStringLiteral("Version")) : nullptr;
    if (const auto parsed = catalogVersion ? parseVersion(catalogVersion->stringValue()) : std::nullopt)
        version = std::max(version, *parsed);
    if (encrypted)
        version = std::max(version, versionForRevision(securityHandler().encryptionAlgorithm(), securityHandler().aesEncryption()));
    return QByteArray::number(version.first) + '.' + QByteArray::number(version.second);
}

void QBPDFDocument::updatePagesObject()
{
    if (!d->m_pagesObject)
        return;
    QBPDFArrayList kids;
    kids.reserve(d->m_pages.size());
    for (const auto &page : d->m_pages) {
        auto dictionary = page->pageDictionary();
        if (!dictionary)
            continue;
        // Kids are indirect: a page made in memory gets a number of its own.
        if (dictionary->objectNumber() == 0) {
            dictionary = QBPDFMakeDictionaryWithID(dictionary->dictionaryValue(), d->holder(), objectCount(), 0);
            setObject(dictionary, dictionary->objectNumber(), 0);
            page->setPageDictionary(dictionary);
        }
        kids.append(QBPDFMakeReference(dictionary));
    }
    QBPDFDictionaryMap entries = d->m_pagesObject->dictionaryValue();
    entries.insert(QStringLiteral("Count"), QBPDFMakeDirectInteger(kids.size()));
    entries.insert(QStringLiteral("Kids"), QBPDFMakeArray(kids));
    d->m_pagesObject->setDictionaryValue(entries);
}

void QBPDFDocument::updateDocDataWithResetPageContent(bool resetPageContent)
{
    if (d->m_skipRefreshingDocData)
        return;
    // Cleared first: the rewrite reads the bytes, which would ask for it again.
    d->m_docDataOutdated = false;
    updatePagesObject();
    d->adoptRewrite(d->rewrittenBytes(), resetPageContent);
}

void QBPDFDocument::updateDocDataLater()
{
    if (d->m_skipRefreshingDocData)
        return;
    updateDocDataForReadersLater();
    d->m_rebuildBeforeSave = true;
}

void QBPDFDocument::updateDocDataForReadersLater()
{
    if (d->m_skipRefreshingDocData)
        return;
    d->m_docDataOutdatedOn = std::this_thread::get_id();
    d->m_docDataOutdated = true;
}

void QBPDFDocument::updateDocDataIfOutdated()
{
    // Another thread reads the bytes as they are: the rebuild changes what the asking thread uses.
    if (d->m_docDataOutdated && d->m_docDataOutdatedOn.load() == std::this_thread::get_id())
        updateDocDataWithResetPageContent(false);
}

void qbpdf::QBPDFDocumentPrivate::adoptRewrite(const QBPDFSharedBytes &rewrite, bool resetPageContent)
{
    // These bytes hold every change made so far.
    m_docDataOutdated = false;
    m_rebuildBeforeSave = false;
    ++m_wholeFileRewrites;
    // A rewrite left for the caller to store is older than these bytes.
    m_changesAtStoredRewrite.reset();
    // The rewrite leaves out the file's object streams and cross-reference streams; an update
    // appended to the file must not give their numbers to new objects.
    const quint32 numbersInUse = q.objectCount();
    setPastDecryption(true);
    q.setDataRepresentation(rewrite);
    m_security->setEncryptObjectNumber(0); // not in the new bytes
    q.refreshDocDataWithResetPageContent(resetPageContent);
    raiseObjectCount(numbersInUse);
    // Saved page objects are in the new bytes again; the application draws them itself.
    prepareDisplayCopy();
    std::lock_guard guard(m_rebuildLock);
    q.updateCGDocument(std::nullopt);
}

void QBPDFDocument::decryptDocDataIfNeeded()
{
    std::lock_guard guard(d->m_rebuildLock);
    if (pastDecryption())
        return;
    // An update, as a signature is, still goes after the file's own encrypted bytes.
    const bool holdsFile = !d->wasRepaired() && !d->m_docDataOutdated && d->m_wholeFileRewrites == d->m_rewritesAtSavedBytes;
    const QBPDFSharedBytes file = holdsFile ? d->sourceBytes() : nullptr;
    updateDocData();
    d->m_fileBeforeDecryption = file;
    d->m_rewritesAtDecryption = d->m_wholeFileRewrites;
}

void QBPDFDocument::setSaveProgressHandler(SaveProgressHandler handler)
{
    d->m_saveProgressHandler = std::move(handler);
}

QBPDFDocument::SaveProgressHandler QBPDFDocument::saveProgressHandler() const
{
    return d->m_saveProgressHandler;
}

void QBPDFDocument::reportSaveProgress(double fraction)
{
    if (d->m_saveProgressHandler)
        d->m_saveProgressHandler(fraction);
    qbpdf::NotificationCenter::defaultCenter().post(QBPDFDocumentSaveProgressNotification, shared_from_this(),
                                                    {{QStringLiteral("QBPDFDocumentSavePercentage"), fraction}});
}
