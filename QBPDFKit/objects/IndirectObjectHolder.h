#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <atomic>
#include <span>

namespace qbpdf {

class LogSink;
class ObjectCipher;

// Where the text of an object not read yet starts in the bytes it is registered with.
struct UnreadPlacement
{
    quint32 objectNumber = 0;
    quint32 generation = 0;
    quint64 offset = 0;
};

// What an object needs of the document it belongs to: its store of indirect objects, its
// bytes and line end, and the cipher of its strings and streams. Objects hold their holder
// weakly and hand out the holder's document as their document(). The document's private part
// implements it (handed out as a pointer that shares the document's ownership), so that the
// object layer never depends on the document's own classes.
class IndirectObjectHolder
{
public:
    IndirectObjectHolder(const IndirectObjectHolder &) = delete;
    IndirectObjectHolder &operator=(const IndirectObjectHolder &) = delete;

    // The document this holder belongs to (not owned: the holder is part of it).
    QBPDFDocument *holdingDocument() const { return m_document; }

    // The current file bytes, all of them loaded.
    virtual QBPDFSharedBytes dataRepresentation() const = 0;
    // The same bytes for the parsing paths, which load the ranges they read (a file opened
    // from its path is read on demand).
    virtual QBPDFSharedBytes sourceBytes() const { return dataRepresentation(); }
    // The line end of the lines the document writes.
    virtual QByteArray EOL() const = 0;
    // Registers `object` in the store under the number and generation. Locks inside.
    virtual void setObject(const QBPDFObjectPtr &object, quint32 objectNumber, quint32 generation) = 0;
    // A new object number for an object about to be registered, never handed out twice.
    virtual quint32 reserveObjectNumber() = 0;
    // The store's entry (resolved NO) or its target (resolved YES, parsed outside every lock).
    virtual QBPDFObjectPtr objectWithNumber(quint32 objectNumber, quint32 generation, bool resolved) = 0;
    // The store's entry as registered; never parses.
    virtual std::shared_ptr<QBPDFObjectReference> referenceWithNumber(quint32 objectNumber, quint32 generation) const = 0;
    // Registers an object not read yet, unless the number and generation have an entry: its
    // text starts at `offset` of `data` (as QBPDFObjectReference::referenceAtOffset takes it),
    // and its entry gets `flags`. It costs only that until first looked up.
    virtual void setUnreadObject(quint32 objectNumber, quint32 generation, quint64 offset, const QBPDFSharedBytes &data,
                                 quint8 flags) = 0;
    // The same for many objects of one `data` at once, in order (the first of a repeated number
    // and generation wins), under one taking of the store's lock.
    virtual void setUnreadObjects(std::span<const UnreadPlacement> objects, const QBPDFSharedBytes &data, quint8 flags) = 0;
    // Room for unread objects numbered below `count`, made once before many are registered.
    virtual void reserveUnreadObjects(quint32 count) = 0;
    // The store's entry when it is already a full one; nothing for an unread object, which stays
    // unread.
    virtual std::shared_ptr<QBPDFObjectReference> fullReferenceWithNumber(quint32 objectNumber, quint32 generation) const = 0;
    // Whether the store has an entry, read or not, for the number and generation.
    virtual bool hasObject(quint32 objectNumber, quint32 generation) const = 0;
    // The store's entry, first reading the object stream that holds it when needed (parses).
    virtual std::shared_ptr<QBPDFObjectReference> loadedReferenceWithNumber(quint32 objectNumber, quint32 generation) = 0;
    // Object streams the cross-reference data points into: read on first need, once.
    virtual void readObjectStream(quint32 streamNumber) = 0;
    virtual void addUnreadObjectStream(quint32 streamNumber) = 0;
    // The cipher of the document's strings and streams.
    virtual ObjectCipher &objectCipher() const = 0;
    // Where the log lines met while reading the document's objects are recorded.
    virtual LogSink *diagnosticsSink() const = 0;

    // Whether an object of the document was changed in memory since it was read: once one
    // was, the document's objects are no longer what its bytes say.
    bool objectsChanged() const { return objectChanges() != 0; }
    // How many changes to objects were noted: a caller that saw the count twice knows whether
    // an object changed between.
    quint64 objectChanges() const { return m_objectChanges.load(std::memory_order_relaxed); }
    void noteObjectChanged() { m_objectChanges.fetch_add(1, std::memory_order_relaxed); }

protected:
    explicit IndirectObjectHolder(QBPDFDocument *document) : m_document(document) {}
    ~IndirectObjectHolder() = default;

private:
    friend class UnnotedObjectChanges;

    QBPDFDocument *m_document;
    std::atomic<quint64> m_objectChanges = 0;
};

// While it lives, changes to objects go unnoted: for objects the document holds for good (its
// trailers, its identifiers), which are never read back from the bytes.
class UnnotedObjectChanges
{
public:
    explicit UnnotedObjectChanges(IndirectObjectHolder &holder) : m_holder(holder), m_changesBefore(holder.objectChanges()) {}
    ~UnnotedObjectChanges() { m_holder.m_objectChanges.store(m_changesBefore, std::memory_order_relaxed); }
    UnnotedObjectChanges(const UnnotedObjectChanges &) = delete;
    UnnotedObjectChanges &operator=(const UnnotedObjectChanges &) = delete;

private:
    IndirectObjectHolder &m_holder;
    quint64 m_changesBefore;
};

} // namespace qbpdf
