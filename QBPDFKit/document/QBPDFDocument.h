#pragma once

#include "objects/QBPDFObjectLock.h"
#include "objects/QBPDFObjectTypes.h"

#include <QHash>
#include <map>
#include <mutex>
#include <set>

class QThreadPool;
class QBPDFTrailer;
class QBPDFXrefView;

// A PDF document: its bytes, its object store and its doors into the lexer.
//
// This class holds what the object layer needs: the store of indirect objects by generation
// and number, the document's recursive lock, the line end its own lines use, the current file
// bytes, and the state the string and reference readers consult (pastDecryption,
// encryptionStatus). Opening from bytes, the cross-reference chain, the trailer, pages and
// the rest of the document build on it.
//
// Lock order: an object's own lock first, then this document's lock. The document lock is
// held only around the store's tables; nothing is parsed or resolved while holding it.
class QBPDFDocument : public std::enable_shared_from_this<QBPDFDocument>
{
public:
    // An empty document (no bytes, empty store, line end LF).
    static std::shared_ptr<QBPDFDocument> create();
    // Use create(); documents live in std::shared_ptr.
    QBPDFDocument();
    ~QBPDFDocument();
    QBPDFDocument(const QBPDFDocument &) = delete;
    QBPDFDocument &operator=(const QBPDFDocument &) = delete;

    // The document's recursive lock (store, rendering copy, unlocking, rebuilding the bytes).
    std::recursive_mutex &lock() const { return m_lock; }

    // The current file bytes; references and unparsed containers read from them.
    QBPDFSharedBytes dataRepresentation() const;
    void setDataRepresentation(const QBPDFSharedBytes &data);
    // YES once the bytes have been rebuilt without encryption (or never needed decryption).
    bool pastDecryption() const { return m_pastDecryption; }
    void setPastDecryption(bool pastDecryption) { m_pastDecryption = pastDecryption; }
    // 0 plain, 1 decrypt when first read, 2 encrypt with the object key when written.
    int encryptionStatus() const { return m_encryptionStatus; }
    void setEncryptionStatus(int status) { m_encryptionStatus = status; }

    // The line end of the header line (LF, CR or CRLF); lines the document writes end with it.
    QByteArray EOL() const { return QByteArray(m_EOL, m_EOLLength); }
    int EOLLength() const { return m_EOLLength; }
    void setEOL(QByteArrayView eol);

    // Lexer entry points (see QBPDFLexer): the object at `offset` of `data`, read for this
    // document. Throw FolvexParseFailure without QBPDFParseOptionInline. Any thread.
    QBPDFObjectPtr objectAtOffset(quint64 offset, const QBPDFSharedBytes &data, QBPDFParseOptions options,
                                  quint32 objectNumber, quint32 generation);
    QBPDFObjectPtr numberAtOffset(quint64 offset, const QBPDFSharedBytes &data, QBPDFParseOptions options);

    // Object store.
    // Registers `object` under the number and generation (nothing for number 0): a reference
    // becomes the store's entry itself; any other object is owned by the store and gets an
    // entry made from it. Store entries are shared by everything that reads N G R, so set a
    // placeholder's flags before registering it. Takes the document lock.
    void setObject(const QBPDFObjectPtr &object, quint32 objectNumber, quint32 generation);
    // The store's entry (resolved NO) or its target (resolved YES, parsed on first use,
    // outside the document lock); nothing when the number is not registered.
    QBPDFObjectPtr objectWithNumber(quint32 objectNumber, quint32 generation, bool resolved);
    std::shared_ptr<QBPDFObjectReference> referenceWithNumber(quint32 objectNumber, quint32 generation) const;
    // The generation's entries or targets, by ascending number when `sorted`.
    QBPDFArrayList objectsWithGeneration(quint32 generation, bool sorted, bool resolved);
    // The newest-generation entry (or target) of every registered number.
    QBPDFArrayList allObjectsSorted(bool sorted, bool resolved);
    // The generations present, ascending.
    QList<quint32> generations() const;
    // One more than the highest number registered (0 when empty).
    quint32 objectCount() const;
    // Reloads the store after a save: a list starting at object 1 replaces the store; the
    // count becomes the last number + 1.
    void setObjects(const QBPDFArrayList &objects);
    // Empties the store (both tables back to generation 0 only, count 0).
    void resetObjectStore();
    // Raises the count of object numbers in use to at least `count`.
    void raiseObjectCount(quint32 count);
    // The store's entry, first registering the objects of its object stream when the
    // cross-reference data places it in one not read yet (parses; never under the lock).
    std::shared_ptr<QBPDFObjectReference> loadedReferenceWithNumber(quint32 objectNumber, quint32 generation);

    // Cross-reference chain (QBPDFDocument_CrossReference.cpp).
    // Finds the newest section from "startxref" (recovering a slightly wrong offset), reads
    // the chain and registers one placeholder per object; parses no object and decodes no
    // object stream. False when the newest section is a cross-reference stream that cannot
    // be read; throws FolvexParseFailure when no section can be found. Opening thread only.
    bool workTrailer();
    std::shared_ptr<QBPDFTrailer> trailer() const { return m_trailer; }
    void setTrailer(const std::shared_ptr<QBPDFTrailer> &trailer) { m_trailer = trailer; }
    // Offset of the newest section as finally used.
    quint64 startxref() const { return m_startxref; }
    // The newest cross-reference entry of every object; empty before workTrailer().
    const QBPDFXrefView &crossReferenceView() const;
    // Registers, once, the objects that the cross-reference data places in object stream
    // `streamNumber`. Any thread; decoding failures are logged.
    void readObjectStream(quint32 streamNumber);
    void addUnreadObjectStream(quint32 streamNumber);

    // The queue for `key`, made on first use.
    std::shared_ptr<QThreadPool> operationQueueForKey(const QString &key);

private:
    template<typename Table>
    static void resetTable(Table &table);

    mutable std::recursive_mutex m_lock;
    QBPDFSharedBytes m_data;
    bool m_pastDecryption = false;
    int m_encryptionStatus = 0;
    char m_EOL[3] = {'\n', '\0', '\0'};
    int m_EOLLength = 1;

    std::map<quint32, QHash<quint32, QBPDFObjectPtr>> m_objGenerations;
    std::map<quint32, QHash<quint32, std::shared_ptr<QBPDFObjectReference>>> m_refGenerations;
    quint32 m_objectCount = 0;
    std::map<QString, std::shared_ptr<QThreadPool>> m_operationQueues;

    std::shared_ptr<QBPDFTrailer> m_trailer;
    quint64 m_startxref = 0;
    std::shared_ptr<QBPDFXrefView> m_crossReferenceView;
    // Serialises reading object streams; a lock that answers instead of closing a cycle.
    QBPDFObjectLock m_objectStreamLock;
    std::set<quint32> m_unreadObjectStreams;
};
