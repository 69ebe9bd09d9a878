#include "xref/CrossReferenceChain.h"

#include "objects/IndirectObjectHolder.h"
#include "objects/ObjectLocker.h"
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/syntax/QBPDFUtilities.h>
#include <QBPDFKit/support/QBPDFException.h>
#include "support/Log.h"
#include "support/FileBytes.h"
#include "support/LogScope.h"
#include "support/ParallelChunks.h"
#include "xref/QBPDFTrailer.h"
#include "xref/XrefScanner.h"
#include "xref/XrefView.h"

#include <QBPDFKit/codecs/QBPDFLazyData.h>

#include <algorithm>
#include <limits>

namespace qbpdf {

namespace {
// Fewer object streams than this are decoded one after another as they are read.
constexpr size_t kParallelDecodeMinimum = 4;
// How far past its start the text of an object stream is read at once, in one read with its
// neighbours that lie closer than this: a little more than a parse reads before it knows the
// length.
constexpr qsizetype kStreamTextReach = 72 * 1024;
// Numbers beyond twice the entries listed that room is made for at once.
constexpr qint64 kReserveSlack = 1 << 16;
// How far past an entry's offset its body is looked for: what a section's reading looks at.
constexpr qsizetype kHeaderWindow = 256;
}

CrossReferenceChain::CrossReferenceChain() = default;
CrossReferenceChain::~CrossReferenceChain() = default;

void CrossReferenceChain::loadNewestSection(const QBPDFSharedBytes &data)
{
    FileBytes *file = FileBytes::backing(data);
    if (!file)
        return;
    // The file's tail names the newest section; a file where it does not, or whose section is
    // not where it says, is searched whole.
    constexpr qsizetype kWindow = 64 * 1024;
    const qsizetype tail = std::min(kWindow, file->size());
    file->loadRange(file->size() - tail, tail);
    const QByteArrayView bytes(*data);
    const qsizetype keyword = XrefScanner::findStartxref(bytes.last(tail));
    const auto offset = keyword > 0 ? XrefScanner::startxrefValue(bytes, file->size() - tail + keyword) : std::nullopt;
    if (!offset || *offset >= quint64(file->size())) {
        file->loadRange(0, file->size());
        return;
    }
    // Only from the offset on: a section that is not there sends the search over the whole file.
    file->loadRange(qsizetype(*offset), kWindow);
    const qsizetype position = qbpdf::skipWhitespace(bytes, qsizetype(*offset));
    if (!XrefScanner::objectHeaderAt(bytes, position) && !XrefScanner::xrefKeywordAt(bytes, position))
        file->loadRange(0, file->size());
}

quint64 CrossReferenceChain::newestSectionOffset(QByteArrayView bytes) const
{
    const qsizetype keyword = XrefScanner::findStartxref(bytes);
    if (keyword <= 0)
        throw qbpdf::FolvexParseFailure(QStringLiteral("Document does not contain any cross reference table."));
    const auto offset = XrefScanner::startxrefValue(bytes, keyword);
    if (!offset || *offset >= quint64(bytes.size()))
        throw qbpdf::FolvexParseFailure(QStringLiteral("Document has invalid cross reference table offset."));
    const qsizetype position = qbpdf::skipWhitespace(bytes, qsizetype(*offset));
    if (XrefScanner::objectHeaderAt(bytes, position) || XrefScanner::xrefKeywordAt(bytes, position))
        return *offset;
    // A startxref a few bytes off: the nearest table before it, else after it.
    qsizetype found = XrefScanner::findXrefBackward(bytes, qsizetype(*offset));
    if (found < 0)
        found = XrefScanner::findXrefForward(bytes, qsizetype(*offset));
    if (found < 0)
        throw qbpdf::FolvexParseFailure(QStringLiteral("Document does not contain a valid cross reference table."));
    return quint64(found);
}

bool CrossReferenceChain::readTrailers(const std::shared_ptr<IndirectObjectHolder> &holder, const QBPDFSharedBytes &data)
{
    loadNewestSection(data);
    const QByteArrayView bytes = data ? QByteArrayView(*data) : QByteArrayView();
    m_startxref = newestSectionOffset(bytes);
    m_trailer = QBPDFTrailer::trailerWithOffset(m_startxref, holder, true);
    return m_trailer != nullptr;
}

std::optional<CrossReferenceChain::Found> CrossReferenceChain::read(const std::shared_ptr<IndirectObjectHolder> &holder,
                                                                    const QBPDFSharedBytes &data)
{
    if (!readTrailers(holder, data))
        return std::nullopt;
    return setUpReservedSections(holder);
}

std::optional<CrossReferenceChain::Found> CrossReferenceChain::readAlike(const std::shared_ptr<IndirectObjectHolder> &holder,
                                                                         const QBPDFSharedBytes &data, const CrossReferenceChain &source)
{
    if (!readTrailers(holder, data))
        return std::nullopt;
    if (holder && sectionsAsIn(source) && takeEntriesOf(*holder, data, source)) {
        for (auto section = m_trailer; section; section = section->previous())
            section->releaseTableText();
        m_found = {trailerSize(), source.m_found.maxObjectNumber};
        return m_found;
    }
    return setUpReservedSections(holder);
}

bool CrossReferenceChain::sectionsAsIn(const CrossReferenceChain &source) const
{
    if (!source.m_view || m_startxref != source.m_startxref)
        return false;
    auto mine = m_trailer;
    auto theirs = source.m_trailer;
    for (; mine && theirs; mine = mine->previous(), theirs = theirs->previous()) {
        if (!mine->isPlainTable() || !theirs->hasXref() || theirs->hasXRefStm() || mine->xrefOffset() != theirs->xrefOffset())
            return false;
    }
    return !mine && !theirs;
}

bool CrossReferenceChain::takeEntriesOf(IndirectObjectHolder &holder, const QBPDFSharedBytes &data, const CrossReferenceChain &source)
{
    const QByteArrayView bytes(*data);
    const QList<XrefView::Entry> entries = source.m_view->sortedEntries();
    std::vector<UnreadPlacement> placements;
    placements.reserve(size_t(entries.size()));
    for (const XrefView::Entry &entry : entries) {
        // A table places nothing in an object stream; an offset past the end is registered
        // apart by the sections' own reading.
        if (entry.compressed || entry.offset >= quint64(bytes.size()))
            return false;
        if (const auto body = XrefScanner::bodyOffset(bytes, qsizetype(entry.offset), kHeaderWindow))
            placements.push_back({entry.number, entry.generation, quint64(*body)});
    }
    m_view = std::make_shared<XrefView>(*source.m_view);
    holder.reserveUnreadObjects(source.m_found.maxObjectNumber + 1);
    holder.setUnreadObjects(placements, data, 0);
    return true;
}

std::unique_ptr<CrossReferenceChain> CrossReferenceChain::readUnregistered(const std::shared_ptr<IndirectObjectHolder> &holder,
                                                                           const QBPDFSharedBytes &data)
{
    auto chain = std::make_unique<CrossReferenceChain>();
    loadNewestSection(data);
    chain->m_startxref = chain->newestSectionOffset(data ? QByteArrayView(*data) : QByteArrayView());
    chain->m_trailer = QBPDFTrailer::trailerWithOffsetUnregistered(chain->m_startxref, holder, data);
    if (!chain->m_trailer || !chain->setUpSections(std::make_shared<XrefView>()))
        return nullptr;
    return chain;
}

std::unique_ptr<CrossReferenceChain> CrossReferenceChain::readAppendedSection(const std::shared_ptr<IndirectObjectHolder> &holder,
                                                                             const QBPDFSharedBytes &data, const CrossReferenceChain &base)
{
    if (!base.m_view || !data)
        return nullptr;
    auto chain = std::make_unique<CrossReferenceChain>();
    loadNewestSection(data);
    chain->m_startxref = chain->newestSectionOffset(QByteArrayView(*data));
    chain->m_trailer = QBPDFTrailer::sectionOnUnregistered(chain->m_startxref, holder, data, base.m_trailer);
    if (!chain->m_trailer)
        return nullptr;
    chain->m_readEntries = std::make_shared<XrefView>();
    chain->m_trailer->setupObjects(*chain->m_readEntries);
    chain->m_trailer->releaseTableText();
    chain->m_view = std::make_shared<XrefView>(*base.m_view);
    chain->m_view->takeNewerSection(*chain->m_readEntries);
    chain->m_found = {chain->trailerSize(), std::max(base.m_found.maxObjectNumber, chain->m_trailer->maxObjectNumber())};
    return chain;
}

void CrossReferenceChain::takeSections(CrossReferenceChain &&read)
{
    m_trailer = std::move(read.m_trailer);
    m_startxref = read.m_startxref;
    m_found = read.m_found;
    m_view = std::move(read.m_view);
}

std::optional<CrossReferenceChain::Found> CrossReferenceChain::setUpReservedSections(const std::shared_ptr<IndirectObjectHolder> &holder)
{
    auto view = std::make_shared<XrefView>();
    if (holder)
        reserveEntries(*holder, *view);
    return setUpSections(std::move(view));
}

std::optional<CrossReferenceChain::Found> CrossReferenceChain::setUpSections(std::shared_ptr<XrefView> view)
{
    Found found;
    for (auto section = m_trailer; section; section = section->previous()) {
        section->setupObjects(*view);
        found.maxObjectNumber = std::max(found.maxObjectNumber, section->maxObjectNumber());
    }
    for (auto section = m_trailer; section; section = section->previous())
        section->releaseTableText();
    m_view = view;
    found.size = trailerSize();
    m_found = found;
    return found;
}

quint32 CrossReferenceChain::trailerSize() const
{
    const auto trailerDictionary = m_trailer->trailerDictionary();
    const QBPDFObjectPtr size = trailerDictionary ? trailerDictionary->object(QStringLiteral("Size")) : nullptr;
    if (size && size->objectType() == QBPDFObjectTypeInteger && size->longLongValue() > 0)
        return quint32(std::min<qint64>(size->longLongValue(), std::numeric_limits<quint32>::max()));
    return 0;
}

void CrossReferenceChain::reserveEntries(IndirectObjectHolder &holder, XrefView &view) const
{
    // Numbers run up to Size, the count of the entries listed bounding what a damaged Size
    // could ask for.
    qsizetype listed = 0;
    for (auto section = m_trailer; section; section = section->previous())
        listed += section->listedEntryCount();
    const auto trailerDictionary = m_trailer->trailerDictionary();
    const std::optional<qint64> size = trailerDictionary ? trailerDictionary->integerFor(QStringLiteral("Size")) : std::nullopt;
    if (!size || *size <= 0)
        return;
    const quint32 count = quint32(std::min<qint64>({*size, 2 * qint64(listed) + kReserveSlack, std::numeric_limits<quint32>::max()}));
    view.reserve(count);
    holder.reserveUnreadObjects(count);
}

const XrefView &CrossReferenceChain::view() const
{
    static const XrefView empty;
    return m_view ? *m_view : empty;
}

const XrefView &CrossReferenceChain::readEntries() const
{
    return m_readEntries ? *m_readEntries : view();
}

std::optional<quint32> CrossReferenceChain::objectStreamHolding(quint32 objectNumber, quint32 generation) const
{
    const auto placed = generation == 0 && m_view ? m_view->entry(objectNumber, 0) : std::nullopt;
    if (!placed || !placed->compressed)
        return std::nullopt;
    return placed->objectStream;
}

void CrossReferenceChain::addUnreadObjectStream(quint32 streamNumber)
{
    ObjectLocker locker(m_objectStreamLock);
    if (locker)
        m_unreadObjectStreams.insert(streamNumber);
}

void CrossReferenceChain::readObjectStream(IndirectObjectHolder &holder, quint32 streamNumber)
{
    // Waiting here could close a cycle with a thread that holds an object this stream needs;
    // the lock then answers at once and the objects stay unregistered for this request.
    ObjectLocker locker(m_objectStreamLock);
    if (!locker || m_unreadObjectStreams.erase(streamNumber) == 0)
        return; // read before, or being read further up this thread
    const QBPDFObjectPtr object = holder.objectWithNumber(streamNumber, 0, true);
    const auto stream = object ? std::dynamic_pointer_cast<QBPDFObjectStream>(object) : nullptr;
    try {
        QBPDFTrailer::handleObjectStream(stream, streamNumber, view());
    } catch (const qbpdf::NamedException &exception) {
        logLine(exception.reason());
    }
}

void CrossReferenceChain::readAllObjectStreams(IndirectObjectHolder &holder)
{
    std::set<quint32> unread;
    {
        ObjectLocker locker(m_objectStreamLock);
        if (!locker)
            return; // an object stream is being read further up this thread
        unread = m_unreadObjectStreams;
    }
    decodeObjectStreams(holder, std::vector<quint32>(unread.begin(), unread.end()));
    for (quint32 streamNumber : unread)
        readObjectStream(holder, streamNumber);
}

void CrossReferenceChain::loadStreamText(IndirectObjectHolder &holder, const std::vector<quint32> &streams) const
{
    FileBytes *file = FileBytes::backing(holder.sourceBytes());
    if (!file)
        return;
    std::vector<qsizetype> offsets;
    offsets.reserve(streams.size());
    for (quint32 streamNumber : streams) {
        const auto entry = view().entry(streamNumber, 0);
        if (entry && !entry->compressed && entry->offset < quint64(file->size()))
            offsets.push_back(qsizetype(entry->offset));
    }
    std::sort(offsets.begin(), offsets.end());
    for (size_t first = 0, last = 0; first < offsets.size(); first = ++last) {
        while (last + 1 < offsets.size() && offsets[last + 1] - offsets[last] <= kStreamTextReach)
            ++last;
        file->loadRange(offsets[first], offsets[last] - offsets[first] + kStreamTextReach);
    }
}

void CrossReferenceChain::decodeObjectStreams(IndirectObjectHolder &holder, std::vector<quint32> streams)
{
    {
        ObjectLocker locker(m_objectStreamLock);
        if (!locker)
            return;
        std::erase_if(streams, [this](quint32 streamNumber) { return !m_unreadObjectStreams.contains(streamNumber); });
    }
    // Too few to be worth the threads, or a lock held that the threads could need: the serial
    // reading decodes them as it goes.
    if (streams.size() < kParallelDecodeMinimum || ObjectLock::anyHeldByCurrentThread())
        return;
    loadStreamText(holder, streams);
    // A stream that fails here is left to the serial reading, which meets the failure again and
    // logs it.
    std::vector<std::optional<QBPDFTrailer::PlacedMembers>> placed(streams.size());
    ParallelChunks::run(qsizetype(streams.size()), 1, [&](qsizetype begin, qsizetype end) {
        for (size_t k = size_t(begin); k < size_t(end); ++k) {
            const LogScope logScope(holder.diagnosticsSink(), {.objectNumber = streams[k]});
            const auto stream = std::dynamic_pointer_cast<QBPDFObjectStream>(holder.objectWithNumber(streams[k], 0, true));
            if (stream)
                placed[k] = QBPDFTrailer::placedMembers(stream, streams[k], view());
            // Registered at once, beside the decoding of the others, unless the order of the
            // streams decides which one holds some of its objects. Registered before the stream
            // counts as read, so that nobody finds it read and its objects missing; a reading
            // elsewhere meanwhile registers the same objects, which changes nothing.
            if (placed[k] && !placed[k]->holdsUnlisted) {
                placed[k]->registerIn(holder);
                ObjectLocker locker(m_objectStreamLock);
                if (locker) {
                    m_unreadObjectStreams.erase(streams[k]);
                    placed[k].reset();
                }
            }
        }
    });
    ObjectLocker locker(m_objectStreamLock);
    if (!locker)
        return;
    for (size_t k = 0; k < streams.size(); ++k) {
        if (placed[k] && m_unreadObjectStreams.erase(streams[k]) != 0)
            placed[k]->registerIn(holder);
    }
}

} // namespace qbpdf
