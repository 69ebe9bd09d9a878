#include "writer/SourceScans.h"
#include "document/QBPDFDocumentDetail.h"

#include "support/ParallelChunks.h"
#include "writer/UnparsedSource.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/support/QBPDFException.h>

#include <algorithm>
#include <iterator>
#include <mutex>

namespace qbpdf {

namespace {
constexpr qsizetype kObjectsPerChunk = 1024;
std::mutex madeAheadMutex;
}

// Scans made ahead and the bytes they were made from, for the document's next save.
struct SourceScans::Made
{
    // Compared only while `alive` is: a later document may take the address of one gone.
    const QBPDFDocument *document;
    std::weak_ptr<const QBPDFDocument> alive;
    QBPDFSharedBytes bytes;
    std::shared_ptr<const std::vector<Scan>> scans;
};

// The sets made ahead, one for each document at most; under madeAheadMutex.
std::vector<SourceScans::Made> &SourceScans::madeAhead()
{
    static std::vector<Made> made;
    return made;
}

SourceScans::SourceScans(std::shared_ptr<QBPDFDocument> document)
    : m_document(std::move(document))
{
}

SourceScans::~SourceScans() = default;

std::shared_ptr<const std::vector<SourceScans::Scan>> SourceScans::scanned(QBPDFDocument &document)
{
    const quint32 count = document.objectCount();
    // The first scan reads the file whole: here, before the threads would wait for it in turn.
    try {
        for (quint32 number = 1; number < count; ++number) {
            if (qbpdf::documentDetail(document).isUnreadObject(number, 0)) {
                qbpdf::documentDetail(document).unreadObjectSource(number, 0, nullptr);
                break;
            }
        }
    } catch (const FolvexParseFailure &) {
        return nullptr; // the save's passes meet the failure where they read the object
    }
    // Each chunk's scans by ascending number, in chunk order: joined, they ascend.
    std::vector<std::vector<Scan>> chunks(size_t((count + kObjectsPerChunk - 1) / kObjectsPerChunk));
    ParallelChunks::run(count, kObjectsPerChunk, [&](qsizetype begin, qsizetype end) {
        std::vector<Scan> &scans = chunks[size_t(begin / kObjectsPerChunk)];
        for (qsizetype number = std::max<qsizetype>(begin, 1); number < end; ++number) {
            std::vector<SourceObject::Identity> references;
            if (std::optional<SourceObject> text = qbpdf::documentDetail(document).unreadObjectSource(quint32(number), 0, &references))
                scans.push_back({quint32(number), std::move(*text), std::move(references)});
        }
    });
    size_t total = 0;
    for (const std::vector<Scan> &scans : chunks)
        total += scans.size();
    auto all = std::make_shared<std::vector<Scan>>();
    all->reserve(total);
    for (std::vector<Scan> &scans : chunks)
        std::move(scans.begin(), scans.end(), std::back_inserter(*all));
    return all;
}

void SourceScans::scanAll()
{
    m_scans = takeMadeAhead(*m_document);
    if (!m_scans)
        m_scans = scanned(*m_document);
}

// The set kept for each document holds the bytes it was made from: it is dropped with its
// document, replaced by the next set, taken by the next save, or never kept when the bytes
// changed while it was made.
void SourceScans::scanAhead(const std::shared_ptr<QBPDFDocument> &document)
{
    const QBPDFSharedBytes bytes = qbpdf::documentDetail(*document).sourceBytes();
    const std::shared_ptr<const std::vector<Scan>> scans = scanned(*document);
    const std::lock_guard guard(madeAheadMutex);
    std::vector<Made> &made = madeAhead();
    std::erase_if(made, [&](const Made &set) { return set.alive.expired() || set.document == document.get(); });
    if (scans && qbpdf::documentDetail(*document).sourceBytes() == bytes)
        made.push_back({document.get(), document, bytes, scans});
}

std::shared_ptr<const std::vector<SourceScans::Scan>> SourceScans::takeMadeAhead(const QBPDFDocument &document)
{
    const std::lock_guard guard(madeAheadMutex);
    std::vector<Made> &made = madeAhead();
    const auto own = std::find_if(made.begin(), made.end(),
                                  [&](const Made &set) { return !set.alive.expired() && set.document == &document; });
    if (own == made.end())
        return nullptr;
    const Made set = std::move(*own);
    made.erase(own);
    return set.bytes == qbpdf::documentDetail(document).sourceBytes() ? set.scans : nullptr;
}

std::optional<SourceObject> SourceScans::source(SourceObject::Identity identity, std::vector<SourceObject::Identity> *references)
{
    const auto [number, generation] = identity;
    const std::vector<Scan> none;
    const std::vector<Scan> &scans = m_scans ? *m_scans : none;
    const auto scan = std::lower_bound(scans.cbegin(), scans.cend(), number,
                                       [](const Scan &scan, quint32 wanted) { return scan.number < wanted; });
    if (generation == 0 && scan != scans.cend() && scan->number == number && qbpdf::documentDetail(*m_document).isUnreadObject(number, 0)) {
        if (references)
            references->insert(references->end(), scan->references.cbegin(), scan->references.cend());
        return scan->text;
    }
    return unparsedSource(*m_document, identity, references);
}

}
