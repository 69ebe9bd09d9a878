#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>
#include "support/BackgroundRelease.h"
#include "support/RunContext.h"

#include <QHash>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace qbpdf {

class IndirectObjectHolder;
struct UnreadPlacement;

// A document's store of indirect objects: the entries by generation and number, and the count
// of object numbers in use, under a lock of its own. The lock is taken after an object's own
// lock and only around the tables: entries are resolved after it is released. Any thread.
//
// An object the cross-reference data names but nobody asked for yet costs only where its text
// lies (16 bytes for the common number of generation 0); it becomes a full entry, a reference
// that parses its target on first resolution, when it is first looked up or listed.
class ObjectStore
{
public:
    ObjectStore();

    struct Registration
    {
        std::shared_ptr<QBPDFObjectReference> entry;
        QBPDFObjectPtr object;
        quint32 objectNumber;
        quint32 generation;
    };

    // Where batches that end while another thread holds the lock leave their registrations
    // instead of waiting for it; they are made together when this ends. Threads that parse many
    // objects at once then wait for the lock only once, on the thread that ends it.
    class HandOver
    {
    public:
        explicit HandOver(ObjectStore &store) : m_store(store) {}
        ~HandOver();
        HandOver(const HandOver &) = delete;
        HandOver &operator=(const HandOver &) = delete;

    private:
        friend class ObjectStore;
        ObjectStore &m_store;
        std::mutex m_mutex;
        std::vector<Registration> m_registrations;
    };

    // While one lives on a thread, the objects that thread registers with the store are kept
    // and registered together when it ends, under one taking of the lock: threads that parse
    // many objects at once then do not queue for it for each one. With a hand-over, a batch that
    // finds the lock taken leaves them there. Until they are registered the thread, like any
    // other, finds such an object through the entry that parsed it. Each helper thread of a run
    // started in one collects into a batch of its own, into the same store and hand-over.
    class RegistrationBatch final : public RunContext::Batch
    {
    public:
        explicit RegistrationBatch(ObjectStore &store, HandOver *handOver = nullptr);
        ~RegistrationBatch() override;

        std::unique_ptr<RunContext::Batch> openAlike() const override;

    private:
        friend class ObjectStore;
        ObjectStore &m_store;
        HandOver *m_handOver;
        RunContext::Batch *m_outer;
        std::vector<Registration> m_pending;
    };

    // Registers `object` (see QBPDFDocument::setObject); nothing for number 0.
    void setObject(const QBPDFObjectPtr &object, quint32 objectNumber, quint32 generation);
    // Registers the object whose text starts at `offset` of `data` (its body, as
    // QBPDFObjectReference::referenceAtOffset takes it) with those object flags, unless the
    // number and generation have an entry already; nothing for number 0.
    void setUnreadObject(quint32 objectNumber, quint32 generation, quint64 offset, const QBPDFSharedBytes &data,
                         quint8 flags, const std::shared_ptr<IndirectObjectHolder> &holder);
    // The same for many objects of `data`, in order, under one taking of the lock.
    void setUnreadObjects(std::span<const UnreadPlacement> objects, const QBPDFSharedBytes &data, quint8 flags,
                          const std::shared_ptr<IndirectObjectHolder> &holder);
    // Room for unread objects of generation 0 numbered below `count`.
    void reserveUnreadObjects(quint32 count);
    // Room for `count` more full entries of generation 0: threads that register many objects at
    // once then do not grow the tables step by step under the lock.
    void reserveEntries(qsizetype count);
    bool hasObject(quint32 objectNumber, quint32 generation) const;
    // The entry when it is a full one already; nothing for an unread object.
    std::shared_ptr<QBPDFObjectReference> fullReferenceWithNumber(quint32 objectNumber, quint32 generation) const;
    std::shared_ptr<QBPDFObjectReference> referenceWithNumber(quint32 objectNumber, quint32 generation) const;
    // Where an object nobody asked for yet has its text: its body's offset in `data` and its
    // object flags. It stays unread; nothing once it has an entry.
    struct UnreadText
    {
        QBPDFSharedBytes data;
        quint64 offset = 0;
        quint8 flags = 0;
    };
    std::optional<UnreadText> unreadText(quint32 objectNumber, quint32 generation) const;
    // The generation's entries or their targets, by ascending number when `sorted`.
    QBPDFArrayList objectsWithGeneration(quint32 generation, bool sorted, bool resolved) const;
    // The newest-generation entry or target of every number, by ascending number.
    QBPDFArrayList newestObjects(bool resolved) const;
    // How many numbers newestObjects lists; unread objects stay unread.
    qsizetype newestEntryCount() const;
    QList<quint32> generations() const;
    quint32 objectCount() const;
    void raiseObjectCount(quint32 count);
    quint32 reserveObjectNumber();
    // Replaces the store by `objects` when they start at object 1, else adds them; the count
    // becomes the last number + 1.
    void setObjects(const QBPDFArrayList &objects);
    void reset();
    // What a reset lets go of, for keepMissing.
    struct Retired;
    // Empties the store as reset() does, handing back what it held.
    Retired retire();
    // Registers again every object of `retired` that the store now lacks (by number and
    // generation), parsed or not, except an unparsed one whose number `leftOut` names; the rest
    // is freed, on another thread when there is much.
    void keepMissing(Retired retired, const std::function<bool(quint32 objectNumber)> &leftOut);
    // Frees `objects`, let go of since the last reset, on the thread that frees the old tables.
    void releaseApart(QBPDFArrayList objects);
    // Frees the parsed objects of generation 0 that nothing but the store holds and that were
    // read from the document's bytes; their entries parse them again from there when next
    // resolved. Only for a document none of whose objects changed: a changed object would be
    // read back as the bytes have it. How many were freed.
    qsizetype releaseUnheldObjects();
    // Objects read, or to be read, from `old` read from `fresh` instead, which begins with
    // `old`'s bytes (an update appended): the store and its objects let `old` go.
    void replaceSource(const QBPDFSharedBytes &old, const QBPDFSharedBytes &fresh);
    // The object's text is at `offset` of `data` from now on (an update appended to the bytes
    // defines it anew): an object not read yet, or one whose parse is gone, is read from there
    // when next asked for. False when its parse lives: the caller brings that object up to date.
    bool relocate(quint32 objectNumber, quint32 generation, quint64 offset, const QBPDFSharedBytes &data);
    // Whether relocate would leave the object to the caller now: its parse lives, or its entry
    // is being read.
    bool holdsParse(quint32 objectNumber, quint32 generation) const;

private:
    // Where an unread object's text lies: `source` counts from 1 into m_sources (0: no object).
    struct Unread
    {
        quint64 offset = 0;
        quint32 source = 0;
        quint8 flags = 0;
    };
    // An Unread in the 8 bytes of the tables by number: 40 bits of offset, 20 of source, 4 of
    // flags. Those that do not fit go to the map of others, or are not recorded.
    class PackedUnread
    {
    public:
        PackedUnread() = default;
        explicit PackedUnread(const Unread &unread);
        static bool fits(const Unread &unread);
        Unread unpacked() const;
        quint32 source() const { return quint32(m_bits >> kOffsetBits) & kSourceMask; }

    private:
        static constexpr int kOffsetBits = 40;
        static constexpr int kSourceBits = 20;
        static constexpr quint64 kOffsetMask = (quint64(1) << kOffsetBits) - 1;
        static constexpr quint32 kSourceMask = (1u << kSourceBits) - 1;
        static constexpr quint8 kFlagsMask = 0xF;
        quint64 m_bits = 0;
    };
    static constexpr quint32 kMaxCompactNumber = 1u << 24;
    static constexpr quint64 kCompactSlack = 1u << 16;
    // Stores with at least this many entries are freed on another thread when reset.
    static constexpr qsizetype kReleasedApart = 4096;

    template<typename Table>
    static void resetTable(Table &table);
    void clearLocked();
    // Registers each, moving its entry and object out.
    void registerAllLocked(std::vector<Registration> &registrations);
    // Entry and object are taken by value: a batch hands its own over without counting them again.
    void registerLocked(std::shared_ptr<QBPDFObjectReference> entry, QBPDFObjectPtr object, quint32 objectNumber,
                        quint32 generation);
    void insertEntryLocked(std::shared_ptr<QBPDFObjectReference> entry, QBPDFObjectPtr object, quint32 objectNumber,
                           quint32 generation) const;
    std::optional<Unread> unreadLocked(quint32 objectNumber, quint32 generation) const;
    std::shared_ptr<QBPDFObjectReference> fullReferenceLocked(quint32 objectNumber, quint32 generation) const;
    bool hasObjectLocked(quint32 objectNumber, quint32 generation) const;
    void addUnreadLocked(quint32 objectNumber, quint32 generation, const Unread &unread);
    void forgetUnreadLocked(quint32 objectNumber, quint32 generation) const;
    // Makes the unread object a full entry and returns it.
    std::shared_ptr<QBPDFObjectReference> materializeLocked(quint32 objectNumber, quint32 generation) const;
    void materializeAllLocked() const;
    quint32 sourceIndexLocked(const QBPDFSharedBytes &data);

    mutable std::mutex m_mutex;
    // Looking an unread object up makes it a full entry: the tables change under the lock in
    // const members too.
    mutable std::map<quint32, QHash<quint32, QBPDFObjectPtr>> m_objGenerations;
    mutable std::map<quint32, QHash<quint32, std::shared_ptr<QBPDFObjectReference>>> m_refGenerations;
    // Unread objects of generation 0 by number, while numbers stay near their count; the others
    // (other generations, a few huge numbers) in a map.
    mutable std::vector<PackedUnread> m_unreadGenerationZero;
    mutable std::map<std::pair<quint32, quint32>, Unread> m_unreadOthers;
    mutable qsizetype m_unreadCount = 0;
    // Where the entries of generation 0 made from unread objects were read from, by number.
    mutable std::vector<PackedUnread> m_readFromGenerationZero;
    std::vector<QBPDFSharedBytes> m_sources;
    std::weak_ptr<IndirectObjectHolder> m_holder;
    quint32 m_objectCount = 0;
    BackgroundRelease m_oldObjects;

public:
    struct Retired
    {
        std::map<quint32, QHash<quint32, QBPDFObjectPtr>> objects;
        std::map<quint32, QHash<quint32, std::shared_ptr<QBPDFObjectReference>>> entries;
        std::vector<PackedUnread> unreadGenerationZero;
        std::map<std::pair<quint32, quint32>, Unread> unreadOthers;
        std::vector<QBPDFSharedBytes> sources;
    };
};

} // namespace qbpdf
