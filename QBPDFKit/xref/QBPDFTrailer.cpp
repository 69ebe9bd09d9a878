#include "xref/QBPDFTrailer.h"

#include "objects/IndirectObjectHolder.h"
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectNull.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include "objects/Lexer.h"
#include "objects/ObjectStreamText.h"
#include "objects/WindowedObjectParse.h"
#include <QBPDFKit/syntax/QBPDFUtilities.h>
#include <QBPDFKit/support/QBPDFException.h>
#include "support/Log.h"
#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include "xref/XrefView.h"
#include "support/FileBytes.h"
#include "support/LogScope.h"
#include "support/OrderedChunks.h"
#include "xref/ClassicRows.h"
#include "xref/HeaderBytes.h"

#include <limits>
#include <map>
#include <unordered_set>

namespace {
constexpr QByteArrayView kTrailer = "trailer";
// A cross-reference stream entry names its object's offset; the "obj" keyword must follow
// within the longest possible "N G " prefix.
constexpr qsizetype kObjKeywordWindow = 14;
// Fields wider than 8 bytes cannot hold an offset of any file; such a W array is damage.
constexpr qint64 kMaxFieldWidth = 8;

const QString kWalkingFallback =
    QStringLiteral("Encountered exception when processing cross reference table. Back off to walking objects.");

// The elements as integers (0 for any other kind); none without an array.
QList<qint64> integerArray(const std::shared_ptr<QBPDFObjectArray> &array)
{
    QList<qint64> numbers;
    if (!array)
        return numbers;
    for (const QBPDFObjectPtr &element : array->arrayValue())
        numbers.append(element ? element->asInteger().value_or(0) : 0);
    return numbers;
}

// Whether the stream's Type is the name `type`.
bool isStreamOfType(const QBPDFObjectStream &stream, const QString &type)
{
    const auto name = stream.nameFor(QStringLiteral("Type"));
    return name && name->stringValue() == type;
}

// A stream the cross-reference data names as holding compressed objects: its Type says so, or
// it has the object stream's own entries, as some writers make it under another Type.
bool holdsCompressedObjects(const QBPDFObjectStream &stream, quint32 streamNumber)
{
    if (isStreamOfType(stream, QStringLiteral("ObjStm")))
        return true;
    if (isStreamOfType(stream, QStringLiteral("XRef")) || !stream.integerFor(QStringLiteral("N"))
        || !stream.integerFor(QStringLiteral("First")))
        return false;
    qbpdf::logLine(QStringLiteral("Object stream %1 has no Type ObjStm; reading it as one").arg(streamNumber));
    return true;
}

// An entry whose offset does not start its own "N G obj" header (bytes inserted or removed
// before it) would read another object or the middle of one: the table is damaged and the
// objects are found by walking the file. An offset beyond the data is logged where it is used.
bool headerMatches(QByteArrayView near, quint32 number, quint32 generation)
{
    if (near.isEmpty())
        return true;
    const auto header = qbpdf::XrefScanner::objectHeaderAt(near, 0);
    return header && header->number == number && header->generation == generation;
}

// No body found for an entry, in the tables of body offsets.
constexpr qsizetype kNoBody = -1;
constexpr quint16 kNoBodyDistance = std::numeric_limits<quint16>::max();
// What an object's header and the white space after it take at most.
constexpr qsizetype kHeaderBytes = 256;
// A cross-reference stream's entries, and a table's rows, are taken in chunks of this many, each
// soon after the threads have read its headers.
constexpr qsizetype kEntriesPerChunk = 1024;
// What is loaded at a section's offset before it is read.
constexpr qsizetype kSectionWindow = 64 * 1024;

// Where the body of the object at `offset` starts, from the bytes `near` that start there.
std::optional<qsizetype> bodyOffsetNear(QByteArrayView near, qsizetype offset, qsizetype window = -1)
{
    const auto body = qbpdf::XrefScanner::bodyOffset(near, 0, window);
    return body ? std::optional(*body + offset) : std::nullopt;
}

using ClassicRow = qbpdf::ClassicRows::Row;

// What the header at an in-use entry's offset shows.
struct HeaderCheck
{
    // Not yet when the thread that read it failed: the opening thread reads it again.
    bool checked;
    bool matches;
    qsizetype body;
};

qsizetype headerOffset(const ClassicRow &row)
{
    return qsizetype(std::min<quint64>(row.offset, std::numeric_limits<qsizetype>::max()));
}

// What the bytes `near` from the row's offset on show.
HeaderCheck checkHeader(QByteArrayView near, const ClassicRow &row)
{
    return {true, headerMatches(near, row.number, row.generation), bodyOffsetNear(near, qsizetype(row.offset)).value_or(kNoBody)};
}

// The headers of a chunk's entries that place objects in the file, read in one pass over
// the file: each with the bytes at its offset.
class EntryHeaders
{
public:
    void add(qsizetype entry, qsizetype offset)
    {
        m_entries.push_back(entry);
        m_offsets.push_back(offset);
    }

    // Calls visit(entry, bytes) for each header added, in order.
    template<typename Visit>
    void read(const QBPDFSharedBytes &data, Visit &&visit) const
    {
        qbpdf::HeaderBytes(data).visitEach(m_offsets, kHeaderBytes,
                                           [&](size_t i, QByteArrayView near) { visit(m_entries[i], near); });
    }

private:
    std::vector<qsizetype> m_entries;
    std::vector<qsizetype> m_offsets;
};

// Sets bodies[k], for the entries k from `begin` to `end` that place an object in the file, to
// where its body starts counted from the entry's offset, or to kNoBodyDistance.
void findBodies(const QBPDFSharedBytes &data, const qbpdf::XrefStreamEntries &entries, qsizetype begin, qsizetype end,
                quint16 *bodies)
{
    // First, so that a chunk that fails part way leaves no entry unset.
    std::fill(bodies + begin, bodies + end, kNoBodyDistance);
    EntryHeaders headers;
    entries.visit(begin, end, [&](qsizetype k, const qbpdf::XrefStreamEntries::Entry &entry) {
        if (entry.type == 1 && entry.second < quint64(data->size()))
            headers.add(k, qsizetype(entry.second));
    });
    headers.read(data, [&](qsizetype k, QByteArrayView near) {
        // Fewer header bytes are read than the largest quint16: the distance always fits.
        if (const auto body = qbpdf::XrefScanner::bodyOffset(near, 0, kObjKeywordWindow + 1))
            bodies[k] = quint16(*body);
    });
}

// Reads the rows of the table from `begin` to `end`, and checks the headers of those in use.
void readRows(const QBPDFSharedBytes &data, const qbpdf::ClassicRows &table, qsizetype begin, qsizetype end, ClassicRow *rows,
              HeaderCheck *checks)
{
    table.read(begin, end, rows);
    // First, so that a chunk that fails part way leaves no row unset.
    std::fill(checks + begin, checks + end, HeaderCheck{false, true, kNoBody});
    EntryHeaders headers;
    for (qsizetype k = begin; k < end; ++k) {
        if (rows[k].flag == 'n')
            headers.add(k, headerOffset(rows[k]));
    }
    headers.read(data, [&](qsizetype k, QByteArrayView near) { checks[k] = checkHeader(near, rows[k]); });
}
}

QBPDFTrailer::QBPDFTrailer(const std::shared_ptr<qbpdf::IndirectObjectHolder> &document, const std::shared_ptr<QBPDFTrailer> &next,
                           quint64 offset, bool hasXref)
    : m_document(document), m_next(next), m_data(document ? document->sourceBytes() : nullptr),
      m_xrefOffset(offset), m_hasXref(hasXref)
{
}

std::shared_ptr<QBPDFTrailer> QBPDFTrailer::trailerWithOffset(quint64 offset, const std::shared_ptr<qbpdf::IndirectObjectHolder> &document,
                                                              bool hasXref)
{
    return chainFrom(std::make_shared<QBPDFTrailer>(document, nullptr, offset, hasXref));
}

std::shared_ptr<QBPDFTrailer> QBPDFTrailer::trailerWithOffsetUnregistered(quint64 offset,
                                                                          const std::shared_ptr<qbpdf::IndirectObjectHolder> &document,
                                                                          const QBPDFSharedBytes &data)
{
    return chainFrom(unregistered(offset, document, data));
}

std::shared_ptr<QBPDFTrailer> QBPDFTrailer::sectionOnUnregistered(quint64 offset, const std::shared_ptr<qbpdf::IndirectObjectHolder> &document,
                                                                  const QBPDFSharedBytes &data, const std::shared_ptr<QBPDFTrailer> &previous)
{
    if (!previous)
        return nullptr;
    auto section = unregistered(offset, document, data);
    section->read();
    if (!section->m_readable || !section->m_hasXref || section->prevOffset() != previous->m_xrefOffset
        || section->m_xrefOffset == previous->m_xrefOffset)
        return nullptr;
    section->setPrevious(previous);
    return section;
}

std::shared_ptr<QBPDFTrailer> QBPDFTrailer::unregistered(quint64 offset, const std::shared_ptr<qbpdf::IndirectObjectHolder> &document,
                                                         const QBPDFSharedBytes &data)
{
    auto section = std::make_shared<QBPDFTrailer>(document, nullptr, offset, true);
    section->m_data = data;
    section->m_registers = false;
    return section;
}

std::shared_ptr<QBPDFTrailer> QBPDFTrailer::chainFrom(std::shared_ptr<QBPDFTrailer> newest)
{
    const auto document = newest->m_document.lock();
    newest->read();
    if (!newest->m_readable)
        return nullptr;
    // Older sections are read in a loop, not by recursion, so a long chain of updates
    // cannot exhaust the stack; a Prev that loops back is caught by offsetUsedByNewerSection.
    for (auto section = newest; auto prev = section->prevOffset();) {
        auto older = std::make_shared<QBPDFTrailer>(document, section, *prev, section->m_hasXref);
        older->m_data = section->m_data;
        older->m_registers = section->m_registers;
        try {
            older->read();
        } catch (const qbpdf::NamedException &) {
            qbpdf::logLine(kWalkingFallback);
            section->m_hasXref = false;
            break;
        }
        if (!older->m_readable)
            break;
        section->setPrevious(older);
        section = older;
    }
    return newest;
}

void QBPDFTrailer::setPrevious(const std::shared_ptr<QBPDFTrailer> &previous)
{
    m_previous = previous;
    if (previous)
        previous->m_next = weak_from_this();
}

std::optional<quint64> QBPDFTrailer::prevOffset() const
{
    const auto prev = m_trailerDictionary ? m_trailerDictionary->integerFor(QStringLiteral("Prev")) : std::nullopt;
    if (!prev || *prev < 0)
        return std::nullopt;
    return quint64(*prev);
}

bool QBPDFTrailer::offsetUsedByNewerSection(quint64 offset) const
{
    for (auto newer = m_next.lock(); newer; newer = newer->m_next.lock()) {
        if (newer->m_xrefOffset == offset)
            return true;
    }
    return false;
}

void QBPDFTrailer::read()
{
    if (!m_hasXref || !m_data)
        return;
    const auto document = m_document.lock();
    const qbpdf::LogScope logScope(document ? document->diagnosticsSink() : nullptr, {.offset = m_xrefOffset});
    const QByteArrayView data(*m_data);
    qsizetype position = qsizetype(std::min<quint64>(m_xrefOffset, quint64(data.size())));
    // The bytes just before count too: a "startxref" there is no section.
    qbpdf::FileBytes::load(m_data, position - kHeaderBytes, kHeaderBytes + kSectionWindow);
    try {
        position = qbpdf::skipWhitespace(data, position);
        if (position >= data.size())
            throw qbpdf::FolvexParseFailure(QStringLiteral("Failed to parse trailer -- walked off end"));
        if (const auto header = qbpdf::XrefScanner::objectHeaderAt(data, position)) {
            if (offsetUsedByNewerSection(m_xrefOffset))
                throw qbpdf::FolvexParseFailure(QStringLiteral("Failed to parse trailer -- invalid prev offset"));
            m_readable = readCrossReferenceStream(position, *header);
            return;
        }
        if (!qbpdf::XrefScanner::xrefKeywordAt(data, position)) {
            m_hasXref = false;
            qbpdf::FileBytes::loadAll(m_data); // a search backwards reads the whole file
            const qsizetype found = qbpdf::XrefScanner::findXrefBackward(data, position);
            if (found < 0) {
                readTrailerDictionary(position);
                return;
            }
            m_hasXref = true;
            position = found;
        }
        m_xrefOffset = quint64(position);
        if (offsetUsedByNewerSection(m_xrefOffset))
            throw qbpdf::FolvexParseFailure(QStringLiteral("Failed to parse trailer -- invalid prev offset"));
    } catch (const qbpdf::NamedException &) {
        fallBackToWalking(data, position);
        return;
    }
    readClassicTable(position);
}

void QBPDFTrailer::readClassicTable(qsizetype xrefOffset)
{
    loadClassicTable(xrefOffset);
    const QByteArrayView data(*m_data);
    // Entries running past the end of the data are not absorbed here: the newer section,
    // or the open path, decides what follows.
    const qbpdf::XrefScanner::ClassicTable table = qbpdf::XrefScanner::readClassicTable(data, xrefOffset);
    m_subsections = table.subsections;
    m_tableEnd = table.trailerOffset;
    readTrailerDictionary(table.trailerOffset);
    readHybridStream();
}

void QBPDFTrailer::loadClassicTable(qsizetype xrefOffset) const
{
    qbpdf::FileBytes *file = qbpdf::FileBytes::backing(m_data);
    if (!file)
        return;
    // A window from the table on grows until the table ends inside it, with room for the trailer
    // keyword after it, or reaches the end of the file.
    for (qsizetype window = kSectionWindow;; window *= 4) {
        file->loadRange(xrefOffset, window);
        if (xrefOffset + window >= file->size())
            return;
        // Entries cut by the window give no table: the window grows like for a long table.
        const auto table = qbpdf::XrefScanner::classicTableWithin(*m_data, xrefOffset);
        if (table && table->trailerOffset + kHeaderBytes <= xrefOffset + window)
            return;
    }
}

void QBPDFTrailer::releaseTableText() const
{
    if (qbpdf::FileBytes *file = qbpdf::FileBytes::backing(m_data); file && m_tableEnd > qsizetype(m_xrefOffset))
        file->unloadRange(qsizetype(m_xrefOffset), m_tableEnd - qsizetype(m_xrefOffset));
}

void QBPDFTrailer::fallBackToWalking(QByteArrayView data, qsizetype failedAt)
{
    qbpdf::logLine(kWalkingFallback);
    m_hasXref = false;
    qbpdf::FileBytes::loadAll(m_data);
    if (data.size() < 8)
        throw qbpdf::FolvexParseFailure(QStringLiteral("Failed to parse trailer -- file is too small"));
    const qsizetype trailer = qbpdf::XrefScanner::findLastTrailer(data);
    readTrailerDictionary(trailer >= 0 ? trailer : failedAt);
}

void QBPDFTrailer::readTrailerDictionary(qsizetype keywordOffset)
{
    const auto document = m_document.lock();
    const QByteArrayView data(*m_data);
    const qsizetype start = qbpdf::skipWhitespace(data, std::min(keywordOffset + kTrailer.size(), data.size()));
    const auto dictionary = std::dynamic_pointer_cast<QBPDFObjectDictionary>(qbpdf::WindowedObjectParse::parse(m_data, quint64(start), [&] {
        auto read = QBPDFObjectDictionary::dictionaryAtOffset(quint64(start), document, 0, 0, m_data, QBPDFParseOptionContainerElement);
        if (read)
            read->dictionaryValue(); // parse now, inside the reader's guards
        return read;
    }));
    if (!dictionary)
        throw qbpdf::FolvexParseFailure(QStringLiteral("Failed to parse trailer dictionary"));
    m_trailerDictionary = dictionary;
}

// Hybrid files: the classic table lists the objects older readers need, the stream named by
// XRefStm also lists those in object streams. The key itself is not kept in the trailer.
void QBPDFTrailer::readHybridStream()
{
    const auto offset = m_trailerDictionary->integerFor(QStringLiteral("XRefStm"));
    m_trailerDictionary->setObject(QStringLiteral("XRefStm"), nullptr);
    if (!offset || *offset <= 0 || *offset >= m_data->size())
        return;
    qbpdf::FileBytes::load(m_data, qsizetype(*offset), kSectionWindow);
    const auto header = qbpdf::XrefScanner::objectHeaderAt(*m_data, qsizetype(*offset));
    if (!header)
        return;
    auto stream = std::make_shared<QBPDFTrailer>(m_document.lock(), nullptr, quint64(*offset), true);
    stream->m_data = m_data;
    stream->m_registers = m_registers;
    try {
        if (stream->readCrossReferenceStream(header->offset, *header))
            m_hybridEntries = stream->m_streamEntries;
    } catch (const qbpdf::NamedException &) {
        qbpdf::logLine(QStringLiteral("Expected stream of type XRef"));
    }
}

bool QBPDFTrailer::readCrossReferenceStream(qsizetype position, const qbpdf::XrefScanner::ObjectHeader &header)
{
    const auto document = m_document.lock();
    const QByteArrayView data(*m_data);
    const qsizetype open = data.indexOf('<', header.keywordOffset);
    if (open < 0)
        throw qbpdf::FolvexParseFailure(QStringLiteral("Failed to parse trailer -- walked off end"));
    m_xrefOffset = quint64(position);
    const QBPDFObjectPtr object = qbpdf::WindowedObjectParse::parse(m_data, quint64(open), [&] {
        return qbpdf::Lexer::objectAtOffset(document, m_data, quint64(open), QBPDFParseOptionNone, header.number, header.generation);
    });
    const auto stream = std::dynamic_pointer_cast<QBPDFObjectStream>(object);
    m_hasXRefStm = setupObjectsFromStream(stream);
    if (!m_hasXRefStm)
        return false;
    m_trailerDictionary = std::static_pointer_cast<QBPDFObjectDictionary>(stream->dictionary()->copy());
    m_trailerDictionary->addEntriesFromDictionary({}, {QStringLiteral("DecodeParms"), QStringLiteral("Filter"),
                                                      QStringLiteral("Index"), QStringLiteral("Length"),
                                                      QStringLiteral("Type"), QStringLiteral("W")});
    // The stream itself is not a document object: the writer makes its own.
    if (document && m_registers)
        document->setObject(QBPDFMakeNullWithID(document, header.number, header.generation), header.number, header.generation);
    return true;
}

bool QBPDFTrailer::setupObjectsFromStream(const std::shared_ptr<QBPDFObjectStream> &stream)
{
    if (!stream || !isStreamOfType(*stream, QStringLiteral("XRef"))) {
        qbpdf::logLine(QStringLiteral("Expected stream of type XRef"));
        return false;
    }
    const auto dictionary = stream->dictionary();
    const qint64 size = dictionary->integerFor(QStringLiteral("Size")).value_or(0);
    if (size <= 0 || !qbpdf::XrefScanner::fitsObjectNumber(size)) {
        qbpdf::logLine(QStringLiteral("Expected size of XRefStm to be greater than zero"));
        return false;
    }
    m_maxObjectNumber = quint32(size);
    const auto wEntry = dictionary->arrayFor(QStringLiteral("W"));
    if (!wEntry) {
        qbpdf::logLine(QStringLiteral("Expected W array in XRefStm"));
        return false;
    }
    const QList<qint64> widths = integerArray(wEntry);
    if (widths.size() != 3) {
        qbpdf::logLine(QStringLiteral("Expected W array length in XRefStm to be 3"));
        return false;
    }
    if (std::any_of(widths.begin(), widths.end(), [](qint64 width) { return width < 0 || width > kMaxFieldWidth; })) {
        qbpdf::logLine(QStringLiteral("Expected W array in XRefStm"));
        return false;
    }
    const QBPDFObjectPtr indexEntry = dictionary->object(QStringLiteral("Index"));
    QList<qint64> index = indexEntry ? integerArray(indexEntry->asArray()) : QList<qint64>{0, size};
    if (index.size() % 2) {
        qbpdf::logLine(QStringLiteral("Expected XRefStm Index array length to be even"));
        index.removeLast();
    }

    m_streamEntries = qbpdf::XrefStreamEntries(stream->decodedData()->data(), {int(widths[0]), int(widths[1]), int(widths[2])}, index);
    return true;
}

qsizetype QBPDFTrailer::listedEntryCount() const
{
    qsizetype count = m_streamEntries.size() + m_hybridEntries.size();
    for (const qbpdf::XrefScanner::Subsection &subsection : m_subsections)
        count += subsection.count;
    return count;
}

void QBPDFTrailer::setupObjects(qbpdf::XrefView &view)
{
    const auto document = m_document.lock();
    m_unreadInFile.reserve(size_t(listedEntryCount()));
    try {
        if (m_hasXRefStm) {
            setupStreamEntries(document, m_streamEntries, view);
        } else if (m_hasXref) {
            setupClassicEntries(document, view);
        } else {
            setupWalkedObjects(document, view);
        }
    } catch (...) {
        registerUnreadInFile(document); // what was found before the damage stays registered
        throw;
    }
    registerUnreadInFile(document);
    // The view and the store hold the entries from here on; a large file's list would
    // otherwise stay for as long as the document.
    m_streamEntries = {};
    m_hybridEntries = {};
    m_unreadInFile = {};
}

void QBPDFTrailer::registerUnreadInFile(const Holder &document)
{
    if (document && m_registers)
        document->setUnreadObjects(m_unreadInFile, m_data, 0);
    m_unreadInFile.clear();
}

// In-use entries of the table first, then the stream named by XRefStm (which lists the
// compressed objects the table marks free for older readers), then the table's free entries.
void QBPDFTrailer::setupClassicEntries(const Holder &document, qbpdf::XrefView &view)
{
    const qbpdf::ClassicRows table(*m_data, m_subsections, kEntriesPerChunk);
    // The rows are read and their headers checked on a few threads while this one takes them in
    // order, each chunk once it is read, and registers the objects found so far. Left
    // uninitialised here: each chunk is filled by the thread that reads it.
    const std::unique_ptr<ClassicRow[]> rows(new ClassicRow[size_t(table.size())]);
    const std::unique_ptr<HeaderCheck[]> checks(new HeaderCheck[size_t(table.size())]);
    qbpdf::HeaderBytes headers(m_data);
    QList<std::pair<quint32, quint32>> freed;
    qbpdf::OrderedChunks::run(
        table.size(), kEntriesPerChunk,
        [&](qsizetype begin, qsizetype end) { readRows(m_data, table, begin, end, rows.get(), checks.get()); },
        [&](qsizetype begin, qsizetype end) {
            for (qsizetype k = begin; k < end; ++k) {
                const ClassicRow &row = rows[k];
                if (row.flag == 'f') {
                    freed.append({row.number, row.generation});
                    continue;
                }
                if (row.flag != 'n')
                    continue;
                const HeaderCheck check = checks[k].checked ? checks[k] : checkHeader(headers.at(headerOffset(row), kHeaderBytes), row);
                // A row that a newer section replaced is never read, whatever it says: another
                // reader takes the newest entry alone, and so does this one.
                if (!check.matches && (view.entry(row.number, row.generation) || view.isFreed(row.number)))
                    continue;
                if (!check.matches)
                    throw qbpdf::FolvexParseFailure(QStringLiteral("Object %1 %2 is not at its cross-reference offset %3")
                                                        .arg(row.number).arg(row.generation).arg(row.offset));
                registerInFile(document, view, row.number, row.generation, row.offset,
                               check.body == kNoBody ? std::nullopt : std::optional(check.body));
            }
            registerUnreadInFile(document);
        });
    setupStreamEntries(document, m_hybridEntries, view);
    for (const auto &[number, generation] : std::as_const(freed))
        view.addFree(number, generation);
}

void QBPDFTrailer::setupStreamEntries(const Holder &document, const qbpdf::XrefStreamEntries &entries,
                                      qbpdf::XrefView &view)
{
    // Left uninitialised here: each chunk is filled by the thread that reads its headers.
    const std::unique_ptr<quint16[]> bodies(new quint16[size_t(entries.size())]);
    ListedStreams listed{{m_resolveLater.cbegin(), m_resolveLater.cend()}, std::nullopt};
    // The headers are read on a few threads while this one takes the entries in order, each chunk
    // once its headers are read, and registers the objects found so far.
    qbpdf::OrderedChunks::run(
        entries.size(), kEntriesPerChunk,
        [&](qsizetype begin, qsizetype end) { findBodies(m_data, entries, begin, end, bodies.get()); },
        [&](qsizetype begin, qsizetype end) {
            entries.visit(begin, end, [&](qsizetype k, const qbpdf::XrefStreamEntries::Entry &entry) {
                addStreamEntry(document, view, entry, bodies[size_t(k)], listed);
            });
            registerUnreadInFile(document);
        });
}

void QBPDFTrailer::addStreamEntry(const Holder &document, qbpdf::XrefView &view, const qbpdf::XrefStreamEntries::Entry &entry,
                                  quint16 body, ListedStreams &listed)
{
    const quint32 third = quint32(std::min<quint64>(entry.third, std::numeric_limits<quint32>::max()));
    if (entry.type == 0) {
        view.addFree(entry.number, third);
    } else if (entry.type == 1) {
        if (entry.second >= quint64(m_data->size())) {
            registerInFile(document, view, entry.number, third, entry.second, std::nullopt);
        } else if (body == kNoBodyDistance) {
            qbpdf::logLine(QStringLiteral("Could't find cross-referenced object [%1 %2] at specified byte offset %3")
                               .arg(entry.number).arg(third).arg(entry.second));
        } else {
            registerInFile(document, view, entry.number, third, entry.second, qsizetype(entry.second) + body);
        }
    } else if (entry.type == 2 && entry.second <= std::numeric_limits<quint32>::max()
               && view.addCompressed(entry.number, quint32(entry.second), third)) {
        m_maxObjectNumber = std::max(m_maxObjectNumber, entry.number);
        // Each object stream once, not once per object it holds: a large file has thousands,
        // and lists an object stream's objects one after another.
        const quint32 stream = quint32(entry.second);
        if (stream != listed.last && listed.numbers.insert(stream).second) {
            m_resolveLater.append(stream);
            if (document && m_registers)
                document->addUnreadObjectStream(stream);
        }
        listed.last = stream;
    }
}

void QBPDFTrailer::setupWalkedObjects(const Holder &document, qbpdf::XrefView &view)
{
    // A file read from start to end: the last definition of an object is its newest.
    std::map<std::pair<quint32, quint32>, std::pair<qsizetype, qsizetype>> newest;
    qbpdf::FileBytes::loadAll(m_data);
    qbpdf::XrefScanner::walkObjects(*m_data, [&](const qbpdf::XrefScanner::ObjectHeader &header, qsizetype body) {
        newest[{header.number, header.generation}] = {header.offset, body};
    });
    for (const auto &[identity, location] : newest)
        registerInFile(document, view, identity.first, identity.second, quint64(location.first), location.second);
}

void QBPDFTrailer::registerInFile(const Holder &document, qbpdf::XrefView &view, quint32 number,
                                  quint32 generation, quint64 offset, std::optional<qsizetype> body)
{
    if (!document || !view.addInFile(number, generation, offset))
        return;
    m_maxObjectNumber = std::max(m_maxObjectNumber, number);
    if (offset >= quint64(m_data->size())) {
        if (!m_registers || document->hasObject(number, generation))
            return;
        qbpdf::logLine(QStringLiteral("Object #%1 offset exceeds document length, ignoring").arg(number));
        document->setObject(QBPDFMakeNullWithID(document, number, generation), number, generation);
        return;
    }
    if (body) // unless the number has an entry already, when the section's entries are registered
        m_unreadInFile.push_back({number, generation, quint64(*body)});
}

void QBPDFTrailer::handleDeferredResolves()
{
    const auto document = m_document.lock();
    if (!document)
        return;
    for (quint32 streamNumber : std::as_const(m_resolveLater))
        document->readObjectStream(streamNumber);
}

void QBPDFTrailer::handleObjectStream(const std::shared_ptr<QBPDFObjectStream> &stream, quint32 streamNumber,
                                      const qbpdf::XrefView &view)
{
    if (const auto placed = placedMembers(stream, streamNumber, view))
        placed->registerIn(*stream->holder());
}

std::optional<QBPDFTrailer::PlacedMembers> QBPDFTrailer::placedMembers(const std::shared_ptr<QBPDFObjectStream> &stream,
                                                                       quint32 streamNumber, const qbpdf::XrefView &view)
{
    if (!stream || !stream->holder() || !holdsCompressedObjects(*stream, streamNumber))
        return std::nullopt;
    PlacedMembers placed{qbpdf::ObjectStreamText::of(stream), {}, {}};
    placed.decoded = placed.text->bytes();
    const QByteArray &decoded = *placed.decoded;
    if (decoded.isEmpty())
        throw qbpdf::FolvexParseFailure(QStringLiteral("Expected stream data with length > 0."));
    const qint64 count = stream->integerFor(QStringLiteral("N")).value_or(0);
    const qint64 first = stream->integerFor(QStringLiteral("First")).value_or(0);
    if (first < 0)
        return std::nullopt;
    const QList<qbpdf::XrefScanner::StreamMember> members = qbpdf::XrefScanner::objectStreamMembers(decoded, count);
    placed.objects.reserve(size_t(members.size()));
    for (const auto &[number, offset] : members) {
        if (number == 0 || number > std::numeric_limits<quint32>::max() || quint64(first) + offset >= quint64(decoded.size()))
            continue;
        const quint32 objectNumber = quint32(number);
        const auto entry = view.entry(objectNumber, 0);
        const bool placedHere = entry ? entry->compressed && entry->objectStream == streamNumber : !view.isFreed(objectNumber);
        if (placedHere)
            placed.objects.push_back({objectNumber, 0, quint64(first) + offset});
        placed.holdsUnlisted = placed.holdsUnlisted || (placedHere && !entry);
    }
    return placed;
}

void QBPDFTrailer::PlacedMembers::registerIn(qbpdf::IndirectObjectHolder &holder) const
{
    holder.setUnreadObjects(objects, text->handle(), qbpdf::ObjectFlagFromObjectStream);
}

std::shared_ptr<QBPDFObjectDictionary> QBPDFTrailer::info() const
{
    try {
        for (auto section = shared_from_this(); section; section = section->m_previous) {
            const QBPDFObjectPtr value = section->m_trailerDictionary ? section->m_trailerDictionary->object(QStringLiteral("Info")) : nullptr;
            if (auto dictionary = value ? value->resolvedDictionary() : nullptr)
                return dictionary;
            if (section->m_previous.get() == section.get())
                break;
        }
    } catch (const qbpdf::NamedException &exception) {
        qbpdf::logLine(QStringLiteral("Encountered exception when attempting to retrieve this document's info properties: %1")
                     .arg(exception.reason()));
    }
    return nullptr;
}

void QBPDFTrailer::replaceSourceBytes(const QBPDFSharedBytes &old, const QBPDFSharedBytes &fresh)
{
    for (QBPDFTrailer *section = this; section; section = section->m_previous.get())
        if (section->m_data == old)
            section->m_data = fresh;
}
