/*
 * Keeps a document's numbered objects by generation and number, each one either as a compact note
 * of where its text lies (offset, source bytes, flags) or as a full reference entry, with an
 * object known apart from the entry kept beside it. Looking up a reference turns the note into an
 * entry, and releasing an object nobody else holds points its entry back at the text. One mutex
 * guards the tables, and methods ending in "Locked" expect the caller to hold it. Where an entry's
 * lock is needed too, it is taken before the store's, so resolving an entry happens with the
 * store's mutex free. Batches collect registrations without the mutex and enter them together when
 * they end.
 */
#include "objects/ObjectStore.h"

#include "objects/IndirectObjectHolder.h"
#include <QBPDFKit/objects/ObjectContainer.h>
#include "objects/ObjectLocker.h"
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include "support/Log.h"
#include "support/NumberedTable.h"

#include <algorithm>
#include <iterator>
#include <tuple>
#include <vector>

namespace qbpdf {

namespace {
// The entries of all generations' tables.
template<typename Tables>
qsizetype entryCount(const Tables &tables)
{
    qsizetype count = 0;
    for (const auto &[generation, table] : tables)
        count += table.size();
    return count;
}

// The number after `number`, saturating at the largest.
quint32 numberAfter(quint32 number)
{
    // Adding 1 to the largest quint32 would wrap to 0 and make a full store look empty.
    return number == 0xFFFFFFFFu ? number : number + 1;
}
}

// The offset takes the lowest bits, the source index the bits above it and the flags the top.
// Nothing is masked here, so a value too wide would spill into its neighbour: callers check fits()
// first.
ObjectStore::PackedUnread::PackedUnread(const Unread &unread)
    : m_bits(unread.offset | quint64(unread.source) << kOffsetBits | quint64(unread.flags) << (kOffsetBits + kSourceBits))
{
}

bool ObjectStore::PackedUnread::fits(const Unread &unread)
{
    return unread.offset <= kOffsetMask && unread.source <= kSourceMask && unread.flags <= kFlagsMask;
}

// Reverses the constructor. A slot of all zero bits unpacks to source 0, which stands for "no
// entry", because source indexes start at 1.
ObjectStore::Unread ObjectStore::PackedUnread::unpacked() const
{
    return {m_bits & kOffsetMask, source(), quint8(m_bits >> (kOffsetBits + kSourceBits))};
}

// Enters what batches could not register themselves. It reads the list without the hand-over's own
// mutex, so every batch that was given this hand-over must have ended before.
ObjectStore::HandOver::~HandOver()
{
    const std::lock_guard guard(m_store.m_mutex);
    m_store.registerAllLocked(m_registrations);
}

// From here on setObject() calls for this store made under the current run context are collected
// instead of registered. Batches nest: each remembers the one it found and puts it back when it
// ends, so they must end in the reverse order of their opening.
ObjectStore::RegistrationBatch::RegistrationBatch(ObjectStore &store, HandOver *handOver)
    : Batch(&store), m_store(store), m_handOver(handOver), m_outer(RunContext::current().batch)
{
    RunContext::current().batch = this;
}

// The new batch installs itself in the run context that is current where this is called, and
// shares this batch's store and hand-over, not its pending list.
std::unique_ptr<RunContext::Batch> ObjectStore::RegistrationBatch::openAlike() const
{
    return std::make_unique<RegistrationBatch>(m_store, m_handOver);
}

// Until this has run, collected objects cannot be found in the store.
ObjectStore::RegistrationBatch::~RegistrationBatch()
{
    RunContext::current().batch = m_outer;
    std::unique_lock lock(m_store.m_mutex, std::defer_lock);
    // With a hand-over the batch does not wait for a busy store: it leaves its registrations there
    // and returns. Without one it blocks below until it gets the mutex.
    if (m_handOver && !lock.try_lock()) {
        const std::lock_guard guard(m_handOver->m_mutex);
        std::move(m_pending.begin(), m_pending.end(), std::back_inserter(m_handOver->m_registrations));
        return;
    }
    if (!lock.owns_lock())
        lock.lock();
    m_store.registerAllLocked(m_pending);
}

// Moves the entries and objects out, leaving the list with hollow elements. Registrations go in by
// list order, so the later of two with the same number and generation replaces the earlier.
void ObjectStore::registerAllLocked(std::vector<Registration> &registrations)
{
    for (Registration &registration : registrations)
        registerLocked(std::move(registration.entry), std::move(registration.object), registration.objectNumber,
                       registration.generation);
}

ObjectStore::ObjectStore()
{
    reset();
}

// Indexing creates the table of generation 0, so that it exists even in an empty store and
// generations() lists it.
template<typename Table>
void ObjectStore::resetTable(Table &table)
{
    table.clear();
    table[0];
}

void ObjectStore::reset()
{
    // A number with an object apart from its entry counts in both tables, so the threshold is
    // compared with table slots, not with object numbers.
    std::lock_guard guard(m_mutex);
    // Freeing a large store's objects is a tenth of a large file's save: another thread does it.
    if (entryCount(m_refGenerations) + entryCount(m_objGenerations) >= kReleasedApart)
        m_oldObjects.release(std::tuple(std::move(m_objGenerations), std::move(m_refGenerations), std::move(m_sources)));
    // Needed after the move above as well: it brings the moved-from tables into a defined state
    // and recreates generation 0.
    clearLocked();
}

void ObjectStore::clearLocked()
{
    resetTable(m_objGenerations);
    resetTable(m_refGenerations);
    m_unreadGenerationZero = {};
    m_unreadOthers.clear();
    m_unreadCount = 0;
    m_readFromGenerationZero = {};
    m_sources.clear();
    m_objectCount = 0;
}

// Takes the whole content out and leaves an empty store, ready to be filled anew; keepMissing()
// can then bring back what the new content lacks. The places that parsed objects were read from
// are not carried over, so objects brought back stay parsed.
ObjectStore::Retired ObjectStore::retire()
{
    std::lock_guard guard(m_mutex);
    Retired retired{std::move(m_objGenerations), std::move(m_refGenerations), std::move(m_unreadGenerationZero),
                    std::move(m_unreadOthers), std::move(m_sources)};
    clearLocked();
    return retired;
}

// Brings entries of a retired state back where the store has nothing under the same number and
// generation. What the store holds by now wins. leftOut is asked only about numbers without an
// object of their own, and it runs with the store's mutex held.
void ObjectStore::keepMissing(Retired retired, const std::function<bool(quint32 objectNumber)> &leftOut)
{
    {
        std::lock_guard guard(m_mutex);
        for (auto &[generation, table] : retired.entries) {
            const auto objects = retired.objects.find(generation);
            for (auto it = table.begin(); it != table.end(); ++it) {
                const quint32 number = it.key();
                if (number == 0 || hasObjectLocked(number, generation))
                    continue;
                // Null when the entry was never given an object apart from itself. The entry then
                // stands in for the object below, which insertEntryLocked() reads as "no separate
                // object".
                QBPDFObjectPtr object = objects != retired.objects.end() ? objects->second.value(number) : nullptr;
                if (!object && leftOut(number))
                    continue;
                registerLocked(it.value(), object ? std::move(object) : it.value(), number, generation);
            }
        }
        // Source indexes count within one store state, so they are translated: an entry with
        // source 3 refers to the third of the retired sources, which may get index 1 in the
        // current list.
        const auto keepUnread = [&](quint32 number, quint32 generation, const Unread &unread) {
            if (number == 0 || hasObjectLocked(number, generation) || leftOut(number))
                return;
            addUnreadLocked(number, generation, {unread.offset, sourceIndexLocked(retired.sources[unread.source - 1]), unread.flags});
        };
        for (quint32 number = 0; number < retired.unreadGenerationZero.size(); ++number) {
            if (retired.unreadGenerationZero[number].source() != 0)
                keepUnread(number, 0, retired.unreadGenerationZero[number].unpacked());
        }
        for (const auto &[identity, unread] : retired.unreadOthers)
            keepUnread(identity.first, identity.second, unread);
    }
    // The mutex is already free here. A smaller retired state is freed on this thread when the
    // parameter ends.
    if (entryCount(retired.entries) + entryCount(retired.objects) >= kReleasedApart)
        m_oldObjects.release(std::move(retired));
}

// A list below the limit is freed with the parameter, on the calling thread.
void ObjectStore::releaseApart(QBPDFArrayList objects)
{
    // Each is a container with what it holds: fewer are as quick to free here.
    if (objects.size() >= kReleasedApart / 16)
        m_oldObjects.release(std::move(objects));
}

void ObjectStore::insertEntryLocked(std::shared_ptr<QBPDFObjectReference> entry, QBPDFObjectPtr object, quint32 objectNumber,
                                    quint32 generation) const
{
    // A number must not be unread and full at once: newestEntryCount() adds both counts, and
    // lookups try the unread entry first, so a stale one would hide the entry inserted here.
    forgetUnreadLocked(objectNumber, generation);
    // Only the parse of an entry, under its lock, registers what the entry's text says.
    if (entry != object && generation == 0 && objectNumber < m_readFromGenerationZero.size()) {
        // An object set from elsewhere differs from the text in the file, so the remembered place
        // is dropped. Otherwise releaseUnheldObjects() could free the object and a later parse
        // would bring the old text back. Holding the current entry's lock marks the call as that
        // entry's own parse.
        const auto current = fullReferenceLocked(objectNumber, generation);
        if (!current || !objectLock(current->m_lock).isHeldByCurrentThread())
            m_readFromGenerationZero[objectNumber] = {};
    }
    auto &objects = m_objGenerations[generation];
    // Passing the entry as its own object means nothing is known apart from it; an object left
    // from an earlier registration goes away.
    if (entry == object)
        objects.remove(objectNumber);
    else
        objects.insert(objectNumber, std::move(object));
    m_refGenerations[generation].insert(objectNumber, std::move(entry));
}

// Registers an object under the given number and generation, replacing what was there. A reference
// serves as its own entry, anything else gets a new reference around it. Number 0 and null are
// ignored. If the object itself carries another number or generation, that is only logged and the
// arguments count.
void ObjectStore::setObject(const QBPDFObjectPtr &object, quint32 objectNumber, quint32 generation)
{
    if (objectNumber == 0 || !object)
        return;
    std::shared_ptr<QBPDFObjectReference> entry;
    if (object->objectType() == QBPDFObjectTypeReference)
        entry = std::static_pointer_cast<QBPDFObjectReference>(object);
    else
        entry = QBPDFMakeReference(object);
    entry->setShared();
    // Only a registration batch collects for a store.
    if (RunContext::Batch *batch = RunContext::current().batch; batch && batch->target() == this) {
        static_cast<RegistrationBatch *>(batch)->m_pending.push_back({std::move(entry), object, objectNumber, generation});
    } else {
        std::lock_guard guard(m_mutex);
        registerLocked(std::move(entry), object, objectNumber, generation);
    }
    if (object->objectNumber() != objectNumber)
        logLine(QStringLiteral("Object does not have the expected object number value."));
    if (object->generation() != generation)
        logLine(QStringLiteral("Object does not have the expected generation value."));
}

void ObjectStore::registerLocked(std::shared_ptr<QBPDFObjectReference> entry, QBPDFObjectPtr object, quint32 objectNumber,
                                 quint32 generation)
{
    // The count is one above the highest number seen, not the number of entries: registering
    // object 7 in an empty store makes it 8.
    if (objectNumber >= m_objectCount)
        m_objectCount = numberAfter(objectNumber);
    insertEntryLocked(std::move(entry), std::move(object), objectNumber, generation);
}

// Exchanges one source buffer for another with the same content layout: offsets stay as they are,
// so the text must lie at the same places in both.
void ObjectStore::replaceSource(const QBPDFSharedBytes &old, const QBPDFSharedBytes &fresh)
{
    QBPDFArrayList entries;
    {
        std::lock_guard guard(m_mutex);
        // Unread entries name their source by index, so replacing it in the list moves all of them
        // at once.
        std::replace(m_sources.begin(), m_sources.end(), old, fresh);
        for (const auto &[generation, table] : m_refGenerations)
            for (const auto &entry : table)
                entries.append(entry);
        for (const auto &[generation, table] : m_objGenerations)
            for (const auto &object : table)
                entries.append(object);
    }
    // Object locks are taken after the store's is released.
    for (const QBPDFObjectPtr &entry : std::as_const(entries)) {
        QBPDFObjectPtr target = entry;
        if (const auto reference = std::dynamic_pointer_cast<QBPDFObjectReference>(entry)) {
            qbpdf::ObjectLocker locker(reference->m_lock);
            if (reference->m_objectData == old)
                reference->m_objectData = fresh;
            // Null when the entry is not resolved; the casts below then yield null and nothing
            // more is done for it.
            target = reference->linkTargetLocked();
        }
        if (const auto stream = std::dynamic_pointer_cast<QBPDFObjectStream>(target)) {
            stream->replaceSourceBytes(old, fresh);
            target = stream->dictionary();
        }
        // A container not parsed yet still has to read its text.
        if (const auto container = std::dynamic_pointer_cast<ObjectContainer>(target))
            container->replaceSource(old, fresh);
    }
}

// Points an object at a new place in the given bytes. True means that it will be read from there;
// false means that it keeps its present parse, or that its lock could not be had and nothing was
// changed.
bool ObjectStore::relocate(quint32 objectNumber, quint32 generation, quint64 offset, const QBPDFSharedBytes &data)
{
    std::shared_ptr<QBPDFObjectReference> entry;
    {
        std::lock_guard guard(m_mutex);
        entry = fullReferenceLocked(objectNumber, generation);
        if (!entry) {
            // No full entry exists, so the note is simply rewritten with the new place. Flags of
            // an earlier note are kept, and a number not known before gets a new note with flags
            // 0.
            const std::optional<Unread> unread = unreadLocked(objectNumber, generation);
            forgetUnreadLocked(objectNumber, generation);
            addUnreadLocked(objectNumber, generation, {offset, sourceIndexLocked(data), unread ? unread->flags : quint8(0)});
            return true;
        }
    }
    // The entry's lock first, then the store's, as resolution takes them.
    ObjectLocker locker(entry->m_lock);
    if (!locker)
        return false;
    std::lock_guard guard(m_mutex);
    // A parse kept is never read again from where it came from.
    if (generation == 0 && objectNumber < m_readFromGenerationZero.size())
        m_readFromGenerationZero[objectNumber] = {};
    entry->m_objectData = data;
    entry->m_offset = offset;
    if (entry->linkTargetLocked())
        return false;
    entry->m_weakLink = {};
    entry->m_strongLink.reset();
    return true;
}

// Answers without turning an unread object into an entry. An entry whose lock is refused counts as
// parsed.
bool ObjectStore::holdsParse(quint32 objectNumber, quint32 generation) const
{
    const std::shared_ptr<QBPDFObjectReference> entry = fullReferenceWithNumber(objectNumber, generation);
    if (!entry)
        return false;
    ObjectLocker locker(entry->m_lock);
    return !locker || entry->linkTargetLocked();
}

// Returns the position plus 1, as 0 marks an empty slot. Only the last four sources are compared,
// which keeps this quick: with ten listed, positions 10, 9, 8 and 7 are tried, and an older match
// is listed a second time.
quint32 ObjectStore::sourceIndexLocked(const QBPDFSharedBytes &data)
{
    // Sources come in runs: the file's bytes, then one object stream's members after another.
    for (size_t k = m_sources.size(); k > 0 && k + 4 > m_sources.size(); --k) {
        if (m_sources[k - 1] == data)
            return quint32(k);
    }
    m_sources.push_back(data);
    return quint32(m_sources.size());
}

void ObjectStore::setUnreadObject(quint32 objectNumber, quint32 generation, quint64 offset, const QBPDFSharedBytes &data,
                                  quint8 flags, const std::shared_ptr<IndirectObjectHolder> &holder)
{
    const UnreadPlacement object{objectNumber, generation, offset};
    setUnreadObjects(std::span(&object, 1), data, flags, holder);
}

// Notes where objects lie without reading them. A number and generation already present is
// skipped, so the first registration wins, also within one call.
void ObjectStore::setUnreadObjects(std::span<const UnreadPlacement> objects, const QBPDFSharedBytes &data, quint8 flags,
                                   const std::shared_ptr<IndirectObjectHolder> &holder)
{
    if (objects.empty() || !data)
        return;
    std::lock_guard guard(m_mutex);
    // The source is listed with the first object registered: bytes none of them needs are not kept.
    quint32 source = 0;
    for (const UnreadPlacement &object : objects) {
        if (object.objectNumber == 0 || hasObjectLocked(object.objectNumber, object.generation))
            continue;
        if (source == 0) {
            // Neither ordering before the other means that both share one owner; the assignment is
            // then skipped.
            if (m_holder.owner_before(holder) || holder.owner_before(m_holder))
                m_holder = holder;
            source = sourceIndexLocked(data);
        }
        addUnreadLocked(object.objectNumber, object.generation, {object.offset, source, flags});
    }
}

// The caller makes sure that no unread entry exists for this number and generation: the count is
// raised regardless, and a second entry would leave it too high.
void ObjectStore::addUnreadLocked(quint32 objectNumber, quint32 generation, const Unread &unread)
{
    if (objectNumber >= m_objectCount)
        m_objectCount = numberAfter(objectNumber);
    ++m_unreadCount;
    // A number far beyond the count of objects would make the vector as large as the number.
    if (generation != 0 || objectNumber >= kMaxCompactNumber || objectNumber > 2 * quint64(m_unreadCount) + kCompactSlack
        || !PackedUnread::fits(unread)) {
        m_unreadOthers.emplace(std::pair(objectNumber, generation), unread);
        return;
    }
    // The vector is indexed by number, so slots skipped over stay empty with source 0.
    growToHold(m_unreadGenerationZero, objectNumber);
    m_unreadGenerationZero[objectNumber] = PackedUnread(unread);
}

// Only sets room aside. From the limit on nothing is reserved, because such numbers go to the map
// instead.
void ObjectStore::reserveUnreadObjects(quint32 count)
{
    std::lock_guard guard(m_mutex);
    if (count < kMaxCompactNumber)
        m_unreadGenerationZero.reserve(count);
}

void ObjectStore::reserveEntries(qsizetype count)
{
    std::lock_guard guard(m_mutex);
    auto &objects = m_objGenerations[0];
    objects.reserve(objects.size() + count);
    auto &references = m_refGenerations[0];
    references.reserve(references.size() + count);
}

std::optional<ObjectStore::Unread> ObjectStore::unreadLocked(quint32 objectNumber, quint32 generation) const
{
    if (m_unreadCount == 0)
        return std::nullopt;
    // Generation 0 entries can be in either place, so an empty slot in the vector does not settle
    // it and the map is searched too.
    if (generation == 0 && objectNumber < m_unreadGenerationZero.size() && m_unreadGenerationZero[objectNumber].source() != 0)
        return m_unreadGenerationZero[objectNumber].unpacked();
    const auto found = m_unreadOthers.find(std::pair(objectNumber, generation));
    return found == m_unreadOthers.end() ? std::nullopt : std::optional(found->second);
}

void ObjectStore::forgetUnreadLocked(quint32 objectNumber, quint32 generation) const
{
    if (!unreadLocked(objectNumber, generation))
        return;
    --m_unreadCount;
    if (generation == 0 && objectNumber < m_unreadGenerationZero.size() && m_unreadGenerationZero[objectNumber].source() != 0)
        m_unreadGenerationZero[objectNumber] = {};
    else
        m_unreadOthers.erase(std::pair(objectNumber, generation));
    // With the last note gone the vector gives its memory back. Loops over it must therefore read
    // its size anew at each step.
    if (m_unreadCount == 0)
        m_unreadGenerationZero = {};
}

std::shared_ptr<QBPDFObjectReference> ObjectStore::materializeLocked(quint32 objectNumber, quint32 generation) const
{
    // An unread entry must exist, or this dereferences an empty optional. It is copied because
    // insertEntryLocked() below forgets the note.
    const Unread unread = *unreadLocked(objectNumber, generation);
    auto entry = QBPDFObjectReference::referenceAtOffset(unread.offset, m_holder.lock(), objectNumber, generation,
                                                         m_sources[unread.source - 1]);
    if (unread.flags)
        entry->setFlags(unread.flags);
    entry->setShared();
    insertEntryLocked(entry, entry, objectNumber, generation);
    // Recorded only where it fits: an object not recorded stays parsed.
    if (generation == 0 && objectNumber < kMaxCompactNumber && objectNumber <= 2 * quint64(m_objectCount) + kCompactSlack
        && PackedUnread::fits(unread)) {
        growToHold(m_readFromGenerationZero, objectNumber);
        m_readFromGenerationZero[objectNumber] = PackedUnread(unread);
    }
    return entry;
}

// Frees parsed objects that only the store still holds and that can be read again, and returns how
// many. Candidates are gathered under the store's mutex alone; each is then checked again with its
// entry's lock held, since that lock must come first.
qsizetype ObjectStore::releaseUnheldObjects()
{
    std::vector<std::pair<quint32, std::shared_ptr<QBPDFObjectReference>>> candidates;
    {
        std::lock_guard guard(m_mutex);
        const auto objects = m_objGenerations.find(0);
        const auto entries = m_refGenerations.find(0);
        if (objects == m_objGenerations.end() || entries == m_refGenerations.end())
            return 0;
        for (auto it = objects->second.cbegin(); it != objects->second.cend(); ++it) {
            if (it.value().use_count() == 1 && it.key() < m_readFromGenerationZero.size()
                && m_readFromGenerationZero[it.key()].source() != 0)
                candidates.emplace_back(it.key(), entries->second.value(it.key()));
        }
    }
    QBPDFArrayList released;
    released.reserve(qsizetype(candidates.size()));
    for (const auto &[number, entry] : candidates) {
        if (!entry)
            continue;
        // The entry's lock first, then the store's, as resolution takes them.
        ObjectLocker locker(entry->m_lock);
        if (!locker)
            continue;
        std::lock_guard guard(m_mutex);
        auto &objects = m_objGenerations[0];
        const auto found = objects.find(number);
        // Things may have changed since the first pass. If another thread has fetched object 12
        // meanwhile, its use count is 2 and it stays; the same goes for an object replaced, or an
        // entry that now links elsewhere.
        if (found == objects.end() || found.value().use_count() != 1 || m_refGenerations[0].value(number) != entry
            || entry->linkTargetLocked() != found.value())
            continue;
        released.append(std::move(found.value()));
        objects.erase(found);
        const Unread from = m_readFromGenerationZero[number].unpacked();
        // With both links cleared and source, offset and flags restored, the entry is as it was
        // before its parse, and the next resolution reads the text again.
        entry->m_weakLink = {};
        entry->m_strongLink.reset();
        entry->m_objectData = m_sources[from.source - 1];
        entry->m_offset = from.offset;
        entry->replaceFlags(from.flags);
        entry->setShared();
    }
    return released.size(); // freed here, outside every lock
}

void ObjectStore::materializeAllLocked() const
{
    while (!m_unreadOthers.empty()) {
        // Copied, not bound by reference: materializing erases this element from the map, which is
        // also what ends the loop.
        const auto [number, generation] = m_unreadOthers.begin()->first;
        materializeLocked(number, generation);
    }
    // Materializing the last entry empties the vector, so both conditions are checked before a
    // slot is read.
    for (quint32 number = 0; m_unreadCount > 0 && number < m_unreadGenerationZero.size(); ++number) {
        if (m_unreadGenerationZero[number].source() != 0)
            materializeLocked(number, 0);
    }
}

bool ObjectStore::hasObject(quint32 objectNumber, quint32 generation) const
{
    std::lock_guard guard(m_mutex);
    return hasObjectLocked(objectNumber, generation);
}

bool ObjectStore::hasObjectLocked(quint32 objectNumber, quint32 generation) const
{
    if (unreadLocked(objectNumber, generation))
        return true;
    const auto table = m_refGenerations.find(generation);
    return table != m_refGenerations.end() && table->second.contains(objectNumber);
}

// Creates the full entry on first demand. fullReferenceWithNumber() in contrast answers null for
// an object that is still unread.
std::shared_ptr<QBPDFObjectReference> ObjectStore::referenceWithNumber(quint32 objectNumber, quint32 generation) const
{
    std::lock_guard guard(m_mutex);
    if (unreadLocked(objectNumber, generation))
        return materializeLocked(objectNumber, generation);
    return fullReferenceLocked(objectNumber, generation);
}

// Gives the place of an object's text while it is still unread and leaves it so; nothing once a
// full entry exists.
std::optional<ObjectStore::UnreadText> ObjectStore::unreadText(quint32 objectNumber, quint32 generation) const
{
    std::lock_guard guard(m_mutex);
    const std::optional<Unread> unread = unreadLocked(objectNumber, generation);
    if (!unread)
        return std::nullopt;
    return UnreadText{m_sources[unread->source - 1], unread->offset, unread->flags};
}

std::shared_ptr<QBPDFObjectReference> ObjectStore::fullReferenceWithNumber(quint32 objectNumber, quint32 generation) const
{
    std::lock_guard guard(m_mutex);
    return fullReferenceLocked(objectNumber, generation);
}

std::shared_ptr<QBPDFObjectReference> ObjectStore::fullReferenceLocked(quint32 objectNumber, quint32 generation) const
{
    const auto table = m_refGenerations.find(generation);
    if (table == m_refGenerations.end())
        return nullptr;
    return table->second.value(objectNumber);
}

QBPDFArrayList ObjectStore::objectsWithGeneration(quint32 generation, bool sorted, bool resolved) const
{
    std::vector<std::pair<quint32, QBPDFObjectPtr>> entries;
    {
        std::lock_guard guard(m_mutex);
        // Unread objects have no slot in the tables walked here and would be missing from the
        // list.
        materializeAllLocked();
        const auto table = m_refGenerations.find(generation);
        if (table == m_refGenerations.end())
            return {};
        entries.reserve(size_t(table->second.size()));
        for (auto it = table->second.cbegin(); it != table->second.cend(); ++it)
            entries.emplace_back(it.key(), it.value());
    }
    if (sorted)
        std::sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QBPDFArrayList objects;
    objects.reserve(qsizetype(entries.size()));
    for (const auto &[number, entry] : entries)
        objects.append(resolved ? entry->resolvedObject() : entry); // outside the store's lock
    return objects;
}

QBPDFArrayList ObjectStore::newestObjects(bool resolved) const
{
    std::map<quint32, QBPDFObjectPtr> newest;
    {
        std::lock_guard guard(m_mutex);
        materializeAllLocked();
        // The table walked last wins a number that several hold, so this relies on ascending
        // generations: with number 5 in generations 0 and 2, the entry of generation 2 is listed.
        for (const auto &[generation, table] : m_refGenerations)
            for (auto it = table.cbegin(); it != table.cend(); ++it)
                newest[it.key()] = it.value();
    }
    QBPDFArrayList objects;
    objects.reserve(qsizetype(newest.size()));
    for (const auto &[number, entry] : newest)
        objects.append(resolved ? entry->resolvedObject() : entry); // outside the store's lock
    return objects;
}

qsizetype ObjectStore::newestEntryCount() const
{
    std::lock_guard guard(m_mutex);
    // Usually every number has generation 0 only, its entry unread or full (never both): the
    // counts add up.
    const bool generationZeroOnly =
        m_unreadOthers.empty() && std::all_of(m_refGenerations.begin(), m_refGenerations.end(), [](const auto &table) {
            return table.first == 0 || table.second.isEmpty();
        });
    // For example, 30 unread entries and 12 full ones make 42, without looking at a single number.
    if (generationZeroOnly) {
        const auto zero = m_refGenerations.find(0);
        return m_unreadCount + (zero == m_refGenerations.end() ? 0 : zero->second.size());
    }
    // Numbers with entries in several generations count once, as newestObjects lists them:
    // numbers within the table of unread entries are marked there, the few beyond it sorted.
    std::vector<bool> counted(m_unreadGenerationZero.size());
    qsizetype count = 0;
    std::vector<quint32> beyond;
    const auto countNumber = [&](quint32 number) {
        if (number >= counted.size()) {
            beyond.push_back(number);
        } else if (!counted[number]) {
            counted[number] = true;
            ++count;
        }
    };
    for (quint32 number = 0; number < m_unreadGenerationZero.size(); ++number)
        if (m_unreadGenerationZero[number].source() != 0)
            countNumber(number);
    for (const auto &[generation, table] : m_refGenerations)
        for (auto it = table.cbegin(); it != table.cend(); ++it)
            countNumber(it.key());
    for (const auto &[identity, unread] : m_unreadOthers)
        countNumber(identity.first);
    std::sort(beyond.begin(), beyond.end());
    // Say the vector has 100 slots, number 5 occurs in generations 0 and 1, and 900 twice: 5 is
    // marked once, the sorted list holds 900 twice and counts it once, and the answer is 2.
    return count + (std::unique(beyond.begin(), beyond.end()) - beyond.begin());
}

QList<quint32> ObjectStore::generations() const
{
    std::lock_guard guard(m_mutex);
    // A generation that occurs only among unread entries gets its table here.
    materializeAllLocked();
    QList<quint32> list;
    for (const auto &[generation, table] : m_refGenerations)
        list.append(generation);
    return list;
}

quint32 ObjectStore::objectCount() const
{
    std::lock_guard guard(m_mutex);
    return m_objectCount;
}

// Never lowers the count, so numbers already handed out are not given again.
void ObjectStore::raiseObjectCount(quint32 count)
{
    std::lock_guard guard(m_mutex);
    m_objectCount = std::max(m_objectCount, count);
}

quint32 ObjectStore::reserveObjectNumber()
{
    std::lock_guard guard(m_mutex);
    // Hands out the count and raises it: after object 7 the first call gives 8 and the next 9. At
    // the largest value it stops rising, and the same number is returned each time.
    return m_objectCount == 0xFFFFFFFFu ? m_objectCount : m_objectCount++;
}

// Takes a list without null elements. One that starts with object number 1 is taken as a whole new
// content and replaces the store's; any other is added to it.
void ObjectStore::setObjects(const QBPDFArrayList &objects)
{
    if (objects.isEmpty())
        return;
    if (objects.first()->objectNumber() == 1)
        reset();
    for (const QBPDFObjectPtr &object : objects)
        setObject(object, object->objectNumber(), object->generation());
    std::lock_guard guard(m_mutex);
    // The last object is expected to have the highest number. The count is set, not raised: a list
    // ending with object 40 makes it 41 even if it stood higher.
    m_objectCount = numberAfter(objects.last()->objectNumber());
}

} // namespace qbpdf
