#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/document/QBPDFDocDataRebuild.h>
#include "document/QBPDFDocumentDetail.h"

#include <QIODevice>
#include <set>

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
#include "objects/ObjectStore.h"
#include "xref/CrossReferenceChain.h"
#include "xref/CrossReferenceTable.h"
#include "xref/XrefView.h"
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

namespace qbpdf {
namespace {

// A rewrite's output, handed to a sink in parts through one buffer, its objects listed in the
// cross-reference table as they go.
class RewriteOutput
{
public:
    RewriteOutput(const QByteArray &eol, const std::function<void(QByteArrayView)> &sink) : m_eol(eol), m_table(eol), m_sink(sink)
    {
        m_output.reserve(kRewritePart + kRewriteSlack);
    }

    void append(const QByteArray &text) { m_output += text; }
    // The next object (numbers ascending), put into the output by `write`.
    template <typename Write>
    void addObject(quint32 number, quint32 generation, bool listed, const Write &write)
    {
        m_table.addObject(number, generation, position(), listed);
        write(m_output);
        pass(kRewritePart);
    }
    // The table, and the trailer of `trailerDictionary` after it.
    void finish(const QByteArray &trailerDictionary)
    {
        const quint64 startxref = position();
        m_output += m_table.text(CrossReferenceTable::Layout::Full);
        m_output += "trailer" + m_eol + trailerDictionary;
        m_output += m_eol + "startxref" + m_eol + QByteArray::number(startxref) + m_eol + "%%EOF" + m_eol;
        pass(0);
    }

private:
    quint64 position() const { return m_passed + quint64(m_output.size()); }
    void pass(qsizetype atLeast)
    {
        if (m_output.size() < atLeast)
            return;
        m_sink(m_output);
        m_passed += quint64(m_output.size());
        m_output.truncate(0);
    }

    const QByteArray m_eol;
    CrossReferenceTable m_table;
    const std::function<void(QByteArrayView)> &m_sink;
    QByteArray m_output;
    quint64 m_passed = 0;
};

// One object of a rewrite made ahead: its source text, or the object serialised.
struct LaterObject
{
    quint32 number = 0;
    quint32 generation = 0;
    bool listed = true;
    std::optional<SourceObject> source;
    QByteArray serialised;
};

using RewriteWriter = std::function<void(const std::function<void(QByteArrayView)> &sink)>;

// The rewrite `write` makes, of a document whose bytes are `expectedSize` long, in memory. Any thread.
QByteArray rewriteInMemory(qsizetype expectedSize, const RewriteWriter &write)
{
    QByteArray output;
    // A rewrite is about as large as the file it was read from: growing the buffer step by
    // step would copy it again and again.
    qbpdf::reserveBytes(output, expectedSize + expectedSize / 8 + kRewriteSlack);
    write([&output](QByteArrayView part) { output.append(part); });
    // A small rewrite gives its slack back, cheaply: an annotation's appearance is such a
    // rewrite, and a page keeps thousands of them.
    if (output.size() < kRewritePart)
        output.squeeze();
    return output;
}

// The same as bytes to read; a large one is read from a temporary file, so that the old bytes
// and the new never both lie whole in memory while the new are made. Any thread.
QBPDFSharedBytes rewriteBytes(qsizetype expectedSize, const RewriteWriter &write)
{
    if (expectedSize >= kSpooledRewrite) {
        qbpdf::SpoolFile spool;
        if (spool.isOpen()) {
            write([&spool](QByteArrayView part) { spool.append(part); });
            if (QBPDFSharedBytes bytes = spool.bytes())
                return bytes;
        }
    }
    return std::make_shared<const QByteArray>(rewriteInMemory(expectedSize, write));
}

} // namespace
} // namespace qbpdf

QByteArray qbpdf::QBPDFDocumentPrivate::fullRewrite(bool keepEncryption)
{
    const QBPDFSharedBytes current = dataRepresentation();
    return rewriteInMemory(current ? current->size() : 0, [this, keepEncryption](const std::function<void(QByteArrayView)> &sink) {
        fullRewrite(keepEncryption, sink);
    });
}

QBPDFSharedBytes qbpdf::QBPDFDocumentPrivate::rewrittenBytes()
{
    const QBPDFSharedBytes current = dataRepresentation();
    return rewriteBytes(current ? current->size() : 0,
                        [this](const std::function<void(QByteArrayView)> &sink) { fullRewrite(false, sink); });
}

void qbpdf::QBPDFDocumentPrivate::fullRewrite(bool keepEncryption, const std::function<void(QByteArrayView)> &sink)
{
    RewriteOutput output(EOL(), sink);
    const QByteArray eol = EOL();
    listRewrite(keepEncryption, [&output](const QByteArray &header) { output.append(header); },
                [&](quint32 number, quint32 generation, bool listed, const SourceObject *source, const QBPDFObjectPtr &object) {
                    output.addObject(number, generation, listed, [&](QByteArray &out) {
                        if (source)
                            source->appendIndirectObject(out, number, generation, eol);
                        else
                            object->appendIndirectObject(out);
                    });
                },
                [&output](const QByteArray &trailer) { output.finish(trailer); });
}

std::function<QBPDFSharedBytes()> qbpdf::QBPDFDocumentPrivate::plainRewriteLater()
{
    auto objects = std::make_shared<std::vector<LaterObject>>();
    auto header = std::make_shared<QByteArray>();
    auto trailer = std::make_shared<QByteArray>();
    listRewrite(false, [&header](const QByteArray &text) { *header = text; },
                [&objects](quint32 number, quint32 generation, bool listed, const SourceObject *source, const QBPDFObjectPtr &object) {
                    LaterObject later{number, generation, listed, source ? std::optional(*source) : std::nullopt, {}};
                    if (!source)
                        object->appendIndirectObject(later.serialised);
                    objects->push_back(std::move(later));
                },
                [&trailer](const QByteArray &text) { *trailer = text; });
    const QBPDFSharedBytes current = dataRepresentation();
    return [objects, header, trailer, eol = EOL(), expected = current ? current->size() : 0] {
        return rewriteBytes(expected, [&](const std::function<void(QByteArrayView)> &sink) {
            RewriteOutput output(eol, sink);
            output.append(*header);
            for (const LaterObject &object : *objects)
                output.addObject(object.number, object.generation, object.listed, [&](QByteArray &out) {
                    if (object.source)
                        object.source->appendIndirectObject(out, object.number, object.generation, eol);
                    else
                        out += object.serialised;
                });
            output.finish(*trailer);
        });
    };
}

void qbpdf::QBPDFDocumentPrivate::listRewrite(bool keepEncryption, const std::function<void(const QByteArray &)> &header,
                                              const RewrittenObject &take, const std::function<void(const QByteArray &)> &trailerText)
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
    header("%PDF-" + writtenVersion(encrypt) + EOL());

    // Objects never parsed go out as their plain source bytes have them.
    const bool plainSource = !encrypt && (q.pastDecryption() || !securityHandler().encryptDictionary());
    const quint32 encryptObject = encryptObjectNumber();
    quint32 highest = 0;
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
            take(number, entry->generation(), true, &*source, nullptr);
            highest = number;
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
        take(number, object->generation(), type != QBPDFObjectTypeUnknown, nullptr, object);
        highest = number;
    }
    for (const QBPDFObjectPtr &stream : objectStreams)
        setObject(QBPDFMakeNullWithID(holder(), stream->objectNumber(), stream->generation()),
                  stream->objectNumber(), stream->generation());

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
    trailerText(QBPDFMakeDictionary(entries)->directObject());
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
    ++d->m_docDataOutdatedMarks;
}

void QBPDFDocument::updateDocDataIfOutdated()
{
    // Another thread reads the bytes as they are: the rebuild changes what the asking thread uses.
    if (d->m_docDataOutdated && d->m_docDataOutdatedOn.load() == std::this_thread::get_id())
        updateDocDataWithResetPageContent(false);
}

namespace {

// Whether the bytes of `rebuild` hold every change of the document so far and are still owed.
bool isCurrent(const qbpdf::QBPDFDocumentPrivate &d, const QBPDFDocDataRebuild &rebuild)
{
    return !d.m_skipRefreshingDocData && d.m_docDataOutdated && rebuild.changes == d.objectChanges()
           && rebuild.marks == d.m_docDataOutdatedMarks && rebuild.rewrites == d.m_wholeFileRewrites;
}

}

std::optional<QBPDFDocDataRebuild> QBPDFRebuildDocDataAhead(QBPDFDocument &document)
{
    qbpdf::QBPDFDocumentPrivate &d = qbpdf::documentDetail(document);
    const bool plain = !d.securityHandler().encryptDictionary() || document.pastDecryption();
    if (d.m_skipRefreshingDocData || !d.m_docDataOutdated || d.m_docDataOutdatedOn.load() != std::this_thread::get_id() || !plain)
        return std::nullopt;
    // Cleared meanwhile, as for a rebuild made at once: the listing must not ask for one.
    d.m_docDataOutdated = false;
    document.updatePagesObject();
    QBPDFDocDataRebuild rebuild;
    rebuild.join = d.plainRewriteLater();
    d.m_docDataOutdated = true;
    rebuild.changes = d.objectChanges();
    rebuild.marks = d.m_docDataOutdatedMarks;
    rebuild.rewrites = d.m_wholeFileRewrites;
    d.m_rebuildAhead = QBPDFDocDataRebuild{nullptr, rebuild.changes, rebuild.marks, rebuild.rewrites};
    return rebuild;
}

bool QBPDFAdoptRebuiltDocData(QBPDFDocument &document, const QBPDFDocDataRebuild &rebuild, const QBPDFSharedBytes &bytes)
{
    qbpdf::QBPDFDocumentPrivate &d = qbpdf::documentDetail(document);
    if (!bytes || !isCurrent(d, rebuild))
        return false;
    d.m_rebuildAhead.reset();
    d.adoptRewrite(bytes, false);
    return true;
}

void QBPDFUpdateDocDataUnlessRebuildingAhead(QBPDFDocument &document)
{
    const qbpdf::QBPDFDocumentPrivate &d = qbpdf::documentDetail(document);
    // A change made since the rebuild started is not in its bytes: the reader needs them now.
    if (!d.m_rebuildAhead || !isCurrent(d, *d.m_rebuildAhead))
        document.updateDocDataIfOutdated();
}

namespace {

// The object streams the cross-reference data places objects in.
std::set<quint32> objectStreamsOf(const qbpdf::CrossReferenceChain *chain)
{
    std::set<quint32> streams;
    if (chain) {
        for (const qbpdf::XrefView::Entry &entry : chain->view().sortedEntries())
            if (entry.compressed)
                streams.insert(entry.objectStream);
    }
    return streams;
}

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
    // A save writes only what the pages reach, but an undo step can bring back a page, an
    // annotation or content that refers to objects it left out: those stay, under their
    // numbers, for the next save to write when they are reached again. The old object streams
    // are left out: their members are in the new bytes, and their text would keep the old bytes.
    const std::set<quint32> objectStreams = objectStreamsOf(m_crossReference.get());
    ObjectStore::Retired retired = m_store->retire();
    setPastDecryption(true);
    q.setDataRepresentation(rewrite);
    m_security->setEncryptObjectNumber(0); // not in the new bytes
    q.refreshDocDataWithResetPageContent(resetPageContent);
    m_store->keepMissing(std::move(retired), [&objectStreams](quint32 number) { return objectStreams.contains(number); });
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
