#include <QBPDFKit/document/QBPDFDocument.h>
#include "document/QBPDFDocumentDetail.h"

#include "objects/ObjectLock.h"
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/syntax/QBPDFUtilities.h>
#include <QBPDFKit/support/QBPDFException.h>
#include "support/FileBytes.h"
#include "support/LogScope.h"
#include "support/NestingGuard.h"
#include "objects/ObjectStore.h"
#include "objects/StorelessReferences.h"
#include "objects/WindowedObjectParse.h"
#include "page/StoredImprintReader.h"
#include "support/ParallelChunks.h"
#include "xref/CrossReferenceChain.h"

#include <algorithm>
#include <array>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {
// Trees of fewer pages, and levels of fewer kids, are read one object after another by the walk.
constexpr qsizetype kPrefetchMinimum = 64;
// Kids parsed by one thread at a time: large enough to keep the handing out cheap.
constexpr qsizetype kKidsPerChunk = 64;
// Object streams whose kids are read ahead together: enough to keep the threads busy, few
// enough that their decoded texts stay in the cache of recent ones until the kids are parsed.
constexpr size_t kStreamsPerBatch = 32;

// The object a reference points at, parsed but with its own entries left as they are (a
// container's resolvedObject() resolves every entry).
QBPDFObjectPtr parsedTarget(const QBPDFObjectPtr &object)
{
    return object && object->objectType() == QBPDFObjectTypeReference ? object->resolvedObject() : object;
}

// The Kids array of a page tree node, its elements not resolved.
std::shared_ptr<QBPDFObjectArray> kidsArray(const QBPDFObjectPtr &node)
{
    if (!node || node->objectType() != QBPDFObjectTypeDictionary)
        return nullptr;
    return std::dynamic_pointer_cast<QBPDFObjectArray>(
        qbpdf::QBPDFDocumentPrivate::storedKids(std::static_pointer_cast<QBPDFObjectDictionary>(node)));
}

// A Kids array of a level, its elements and where they begin among the level's kids.
struct KidsArray
{
    std::shared_ptr<QBPDFObjectArray> array;
    QBPDFArrayList kids;
    qsizetype begin = 0;
};

// A level of the tree: its kids, and the Kids arrays they come from.
struct Level
{
    QBPDFArrayList kids;
    std::vector<KidsArray> arrays;

    void appendKidsOf(const QBPDFObjectPtr &node)
    {
        if (const auto array = kidsArray(node)) {
            arrays.push_back({array, array->arrayValue(), kids.size()});
            // The first array's list is shared, not copied element by element.
            if (kids.isEmpty())
                kids = arrays.back().kids;
            else
                kids.append(arrays.back().kids);
        }
    }
};

// A Kids array whose kids were all parsed ahead is marked resolved: resolving it, as the
// walk's readers do with the node that holds it, would only look each kid up once more.
void markParsedArrays(const Level &level, const std::vector<std::optional<QBPDFObjectPtr>> &nodes)
{
    for (const KidsArray &kids : level.arrays) {
        const auto first = nodes.begin() + kids.begin;
        if (std::all_of(first, first + kids.kids.size(), [](const auto &found) { return found.has_value(); }))
            kids.array->markResolved();
    }
}

using Glance = std::optional<QBPDFObjectDictionary::EntryGlance>;

const QString kType = QStringLiteral("Type");

bool absent(const Glance &glance)
{
    return glance && !glance->present;
}

// What the read-ahead reads of a kid, in one look at its text: its Type as the page walk reads
// it (none for an object that is no dictionary), whether the text shows that it stores no
// page objects, and whether it shows neither a Rotate nor a CropBox entry: each saves a page
// another look.
struct KidGlance
{
    QString type;
    bool storesNoImprints = false;
    bool showsNoRotateOrCropBox = false;
};

// The entries the read-ahead glances at; the last two only for an open that looks for turned
// pages.
std::span<const QString> kidKeys(bool withRotation)
{
    static const std::array<QString, 4> keys{kType, qbpdf::StoredImprintReader::imprintsKey(), QStringLiteral("Rotate"),
                                             QStringLiteral("CropBox")};
    return std::span<const QString>(keys).first(withRotation ? 4 : 2);
}

// The glances at a kid's entries, taken in the look that read its text when that look took place
// (request.glanced). The request points into the object itself: it is never copied.
struct KidEntries
{
    explicit KidEntries(bool withRotation) : request{kidKeys(withRotation), std::span(glances).first(kidKeys(withRotation).size())} {}
    KidEntries(const KidEntries &) = delete;
    KidEntries &operator=(const KidEntries &) = delete;

    std::array<Glance, 4> glances;
    QBPDFObjectReference::TargetGlance request;
};

KidGlance glanceAtKid(const QBPDFObjectPtr &object, KidEntries &entries)
{
    if (!object || object->objectType() != QBPDFObjectTypeDictionary)
        return {};
    const auto &dictionary = static_cast<const QBPDFObjectDictionary &>(*object);
    if (!entries.request.glanced)
        dictionary.glanceAtEntries(entries.request.keys, entries.request.glances);
    const auto &[type, imprints, rotate, cropBox] = entries.glances;
    const std::optional<QString> glanced = QBPDFObjectDictionary::EntryGlance::resolvedName(type);
    return {glanced ? *glanced : QBPDFStringValueOf(dictionary.object(kType)), absent(imprints),
            absent(rotate) && absent(cropBox)};
}

// A page named twice is left to the walk, which finds the one parsed for its first place.
// Kids usually name pages by rising numbers, which repeat none.
void dropRepeatedKids(const QBPDFArrayList &kids, std::vector<qsizetype> &packed)
{
    const auto numberOf = [&kids](qsizetype k) { return kids.at(k)->objectNumber(); };
    const auto firstFall = std::adjacent_find(packed.begin(), packed.end(),
                                              [&](qsizetype a, qsizetype b) { return numberOf(a) >= numberOf(b); });
    if (firstFall == packed.end())
        return;
    std::unordered_set<quint32> named;
    std::erase_if(packed, [&](qsizetype k) { return !named.insert(numberOf(k)).second; });
}

// A kid read from its text when nobody asked for it yet, and glanced at in the same look when
// the text is plain: it is not registered (none for text that does not parse).
QBPDFObjectPtr parsedKid(const std::shared_ptr<qbpdf::IndirectObjectHolder> &holder, quint32 number, quint32 generation,
                         const qbpdf::ObjectStore::UnreadText &text, KidEntries &entries)
{
    try {
        return QBPDFObjectReference::parseTarget(holder, {text.data, text.offset, text.flags}, number, generation, true, false,
                                                 &entries.request);
    } catch (const qbpdf::NamedException &) {
        return nullptr;
    }
}

// A kid kept in an object stream: parsed from its text when nobody asked for it yet, which
// spares a store entry made and dropped for each kid; a page stays unregistered (the walk finds
// it by its reference, and the page reads its dictionary when it is used), anything else is
// registered (by the thread's registration batch). Else, or when the text does not parse,
// through its store entry, which parses it again and reports the failure.
std::pair<QBPDFObjectPtr, KidGlance> readAheadKid(qbpdf::QBPDFDocumentPrivate &document,
                                                  const std::shared_ptr<qbpdf::IndirectObjectHolder> &holder, quint32 number,
                                                  const std::optional<qbpdf::ObjectStore::UnreadText> &text, KidEntries &entries)
{
    if (text) {
        const qbpdf::LogScope logScope(document.diagnosticsSink(), {number, std::nullopt});
        if (QBPDFObjectPtr parsed = parsedKid(holder, number, 0, *text, entries)) {
            const KidGlance glance = glanceAtKid(parsed, entries);
            if (glance.type != u"Page")
                document.setObject(parsed, number, 0);
            return {parsed, glance};
        }
    }
    entries.request.glanced = false;
    const auto entry = document.referenceWithNumber(number, 0);
    const QBPDFObjectPtr target = entry ? entry->resolvedEntryTarget(true) : nullptr;
    return {target, glanceAtKid(target, entries)};
}

// Enough for a page dictionary, which takes some hundred bytes.
constexpr qsizetype kGlanceWindow = 4 * 1024;

// A dictionary kept in the file glanced at where its text stands, its entries left unparsed:
// a page's text is scanned once, not parsed and then scanned. From a copy of the text's first
// bytes in a file read on demand, which leaves none of them loaded. None for other objects, for
// text that is not plain and for a dictionary longer than the window.
QBPDFObjectPtr glancedInFile(const std::shared_ptr<qbpdf::IndirectObjectHolder> &holder, quint32 number, quint32 generation,
                             const qbpdf::ObjectStore::UnreadText &text, KidEntries &entries)
{
    if (!text.data || (text.flags & qbpdf::ObjectFlagFromObjectStream) || text.offset == 0 || text.offset >= quint64(text.data->size()))
        return nullptr;
    QBPDFSharedBytes bytes = text.data;
    quint64 offset = text.offset;
    if (const qbpdf::FileBytes *file = qbpdf::FileBytes::backing(text.data)) {
        QByteArray scratch;
        const QByteArrayView window = file->readUnloaded(qsizetype(offset) - 1, kGlanceWindow + 1, scratch);
        bytes = std::make_shared<const QByteArray>(window.data() == scratch.constData() ? std::move(scratch) : window.toByteArray());
        offset = 1;
    }
    try {
        auto dictionary = QBPDFObjectDictionary::glancedDictionaryAtOffset(offset, holder, number, generation, bytes, QBPDFParseOptionIndirect,
                                                                           entries.request.keys, entries.request.glances);
        entries.request.glanced = dictionary != nullptr;
        return dictionary;
    } catch (const qbpdf::NamedException &) {
        return nullptr;
    }
}

// A glance at a kid nobody asked for yet: from a copy of its first bytes when it is a dictionary
// that lies within them, which leaves none of its bytes loaded in a file read on demand; else
// from the kid parsedKid() parses. The kid is dropped.
KidGlance glanceAtUnreadKid(const std::shared_ptr<qbpdf::IndirectObjectHolder> &holder, quint32 number, quint32 generation,
                            const qbpdf::ObjectStore::UnreadText &text, bool withRotation)
{
    KidEntries entries(withRotation);
    if (const auto glanced = glancedInFile(holder, number, generation, text, entries))
        return glanceAtKid(glanced, entries);
    QBPDFSharedBytes copy;
    try {
        const QBPDFObjectPtr copied = qbpdf::WindowedObjectParse::parseCopy(
            text.data, text.offset, kGlanceWindow, copy, [&](const QBPDFSharedBytes &bytes, quint64 offset) {
                return QBPDFObjectReference::parseTarget(holder, {bytes, offset, text.flags}, number, generation, true, false,
                                                         &entries.request);
            });
        if (copied && copied->objectType() == QBPDFObjectTypeDictionary)
            return glanceAtKid(copied, entries);
    } catch (const qbpdf::NamedException &) {
        return {};
    }
    return glanceAtKid(parsedKid(holder, number, generation, text, entries), entries);
}

bool isPagesNode(const QBPDFObjectPtr &object)
{
    if (!object || object->objectType() != QBPDFObjectTypeDictionary)
        return false;
    const auto &dictionary = static_cast<const QBPDFObjectDictionary &>(*object);
    if (const std::optional<QString> type = QBPDFObjectDictionary::EntryGlance::resolvedName(dictionary.glanceAtEntry(kType)))
        return *type == u"Pages";
    const QBPDFObjectPtr type = dictionary.object(kType);
    return type && type->objectType() == QBPDFObjectTypeName && type->stringValue() == u"Pages";
}
}

// The page walk then finds every node of a large tree parsed: level by level, the object
// streams holding a level's kids are decoded on a few threads at once, read (their objects
// registered) in the kids' order on this thread, and the kids parsed on a few threads at once.
void qbpdf::QBPDFDocumentPrivate::prefetchPageTree(const QBPDFObjectPtr &pages)
{
    m_prefetchedPages = {};
    const QBPDFObjectPtr count = pages && pages->objectType() == QBPDFObjectTypeDictionary
                                     ? parsedTarget(pages->dictionaryValue().value(QStringLiteral("Count"))) : nullptr;
    const qint64 pageCount = count && count->objectType() == QBPDFObjectTypeInteger ? count->longLongValue() : 0;
    m_glancesAtRotation = removesRotationOf(pageCount);
    if (pageCount < kPrefetchMinimum)
        return;
    std::set<const void *> visited{pages.get()};
    Level level;
    level.appendKidsOf(pages);
    for (int depth = 0; !level.kids.isEmpty() && depth < qbpdf::detail::kMaxNestingDepth; ++depth) {
        auto prefetched = prefetchKids(level.kids);
        // A large level kept in the file is left to the walk: looking for nodes in it would only
        // read it one more time.
        if (!prefetched && level.kids.size() >= kPrefetchMinimum)
            return;
        Level next;
        for (qsizetype k = 0; k < level.kids.size(); ++k) {
            const std::optional<QBPDFObjectPtr> found = prefetched ? prefetched->nodes[size_t(k)] : std::nullopt;
            // A kid left to the walk is read only when its text does not show a page.
            const QBPDFObjectPtr node = found                                   ? *found
                                        : glanceAtUnreadPage(level.kids.at(k)) ? nullptr
                                                                               : parsedTarget(level.kids.at(k));
            if (isPagesNode(node) && visited.insert(node.get()).second)
                next.appendKidsOf(node);
        }
        if (prefetched) {
            markParsedArrays(level, prefetched->nodes);
            for (KidsArray &kids : level.arrays) {
                const auto first = std::make_move_iterator(prefetched->pages.begin() + kids.begin);
                if (!kids.kids.isEmpty())
                    m_prefetchedPages.insert(kids.kids.constData(), {kids.kids, {first, first + kids.kids.size()}});
            }
        }
        level = std::move(next);
    }
}

std::optional<qbpdf::QBPDFDocumentPrivate::ReadAheadKids> qbpdf::QBPDFDocumentPrivate::prefetchKids(const QBPDFArrayList &kids)
{
    // Kids in object streams only: those in the file are parsed from windows of the file that
    // parallel reading would only make contend.
    std::vector<qsizetype> packed;
    std::vector<quint32> streams;
    std::unordered_map<quint32, size_t> streamPositions;
    for (qsizetype k = 0; k < kids.size(); ++k) {
        const QBPDFObjectPtr &kid = kids.at(k);
        if (!kid || kid->objectType() != QBPDFObjectTypeReference)
            continue;
        const auto stream = m_crossReference->objectStreamHolding(kid->objectNumber(), kid->generation());
        if (!stream)
            continue;
        packed.push_back(k);
        // Neighbouring kids mostly share their stream: the map is asked only when it changes.
        if ((streams.empty() || streams.back() != *stream) && streamPositions.emplace(*stream, streams.size()).second)
            streams.push_back(*stream);
    }
    dropRepeatedKids(kids, packed);
    // The threads resolve objects: with an object lock held here, one could wait for it forever.
    if (qsizetype(packed.size()) < kPrefetchMinimum || qbpdf::ObjectLock::anyHeldByCurrentThread())
        return std::nullopt;
    // The kids of a few object streams at a time: their decoded texts are let go once their kids
    // are parsed, instead of all of them living at once.
    std::vector<std::vector<qsizetype>> batches((streams.size() + kStreamsPerBatch - 1) / kStreamsPerBatch);
    for (qsizetype k : packed) {
        const QBPDFObjectPtr &kid = kids.at(k);
        const auto stream = m_crossReference->objectStreamHolding(kid->objectNumber(), kid->generation());
        batches[streamPositions.at(*stream) / kStreamsPerBatch].push_back(k);
    }
    m_store->reserveEntries(qsizetype(packed.size()));
    ReadAheadKids found{std::vector<std::optional<QBPDFObjectPtr>>(size_t(kids.size())),
                        std::vector<PrefetchedPage>(size_t(kids.size()))};
    for (size_t b = 0; b < batches.size(); ++b) {
        const auto first = streams.begin() + qsizetype(b * kStreamsPerBatch);
        const std::vector<quint32> batch(first, first + qsizetype(std::min(kStreamsPerBatch, streams.size() - b * kStreamsPerBatch)));
        readAheadBatch(kids, batch, batches[b], found);
    }
    return found;
}

void qbpdf::QBPDFDocumentPrivate::readAheadBatch(const QBPDFArrayList &kids, const std::vector<quint32> &streams,
                                                 const std::vector<qsizetype> &packed, ReadAheadKids &found)
{
    m_crossReference->decodeObjectStreams(*this, streams);
    for (quint32 stream : streams)
        readObjectStream(stream);
    // Where the kids' texts lie is looked up here, one after another: the threads parse them
    // without the store's lock, and each registers what it parsed when it leaves the run (or
    // leaves it to this thread, at the end, when another thread holds the lock).
    std::vector<std::optional<qbpdf::ObjectStore::UnreadText>> texts;
    texts.reserve(packed.size());
    for (qsizetype k : packed)
        texts.push_back(m_store->unreadText(kids.at(k)->objectNumber(), 0));
    const std::shared_ptr<qbpdf::IndirectObjectHolder> objects = holder();
    qbpdf::ObjectStore::HandOver handOver(*m_store);
    // The threads take both over from this one, each with a batch of its own.
    const qbpdf::StorelessReferences storeless;
    const qbpdf::ObjectStore::RegistrationBatch batch(*m_store, &handOver);
    qbpdf::ParallelChunks::run(qsizetype(packed.size()), kKidsPerChunk, [&](qsizetype begin, qsizetype end) {
        for (qsizetype k = begin; k < end; ++k) {
            const size_t position = size_t(packed[size_t(k)]);
            KidEntries entries(m_glancesAtRotation);
            const auto [target, glance] = readAheadKid(*this, objects, kids.at(qsizetype(position))->objectNumber(), texts[size_t(k)], entries);
            found.nodes[position] = glance.type == u"Pages" && isPagesNode(target) ? target : nullptr;
            if (glance.type == u"Page")
                found.pages[position] = {true, glance.storesNoImprints, glance.showsNoRotateOrCropBox};
        }
    });
}

std::optional<qbpdf::QBPDFDocumentPrivate::FoundPage> qbpdf::QBPDFDocumentPrivate::glanceAtUnreadPage(const QBPDFObjectPtr &kid)
{
    const std::shared_ptr<IndirectObjectHolder> objects = holder();
    if (!kid || kid->objectType() != QBPDFObjectTypeReference || kid->holder() != objects)
        return std::nullopt;
    const std::optional<ObjectStore::UnreadText> text = m_store->unreadText(kid->objectNumber(), kid->generation());
    if (!text)
        return std::nullopt;
    const KidGlance glance = glanceAtUnreadKid(objects, kid->objectNumber(), kid->generation(), *text, m_glancesAtRotation);
    if (glance.type != u"Page")
        return std::nullopt;
    return FoundPage{nullptr, kid, glance.storesNoImprints, glance.showsNoRotateOrCropBox};
}
