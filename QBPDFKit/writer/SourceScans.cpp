#include "writer/SourceScans.h"
#include "document/QBPDFDocumentDetail.h"

#include "support/ParallelChunks.h"
#include "writer/UnparsedSource.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/support/QBPDFException.h>

#include <algorithm>
#include <iterator>

namespace qbpdf {

namespace {
constexpr qsizetype kObjectsPerChunk = 1024;
}

SourceScans::SourceScans(std::shared_ptr<QBPDFDocument> document)
    : m_document(std::move(document))
{
}

SourceScans::~SourceScans() = default;

void SourceScans::scanAll()
{
    const quint32 count = m_document->objectCount();
    // The first scan reads the file whole: here, before the threads would wait for it in turn.
    try {
        for (quint32 number = 1; number < count; ++number) {
            if (qbpdf::documentDetail(*m_document).isUnreadObject(number, 0)) {
                qbpdf::documentDetail(*m_document).unreadObjectSource(number, 0, nullptr);
                break;
            }
        }
    } catch (const FolvexParseFailure &) {
        return; // the save's passes meet the failure where they did without scans made ahead
    }
    // Each chunk's scans by ascending number, in chunk order: joined, they ascend.
    std::vector<std::vector<Scan>> chunks(size_t((count + kObjectsPerChunk - 1) / kObjectsPerChunk));
    ParallelChunks::run(count, kObjectsPerChunk, [&](qsizetype begin, qsizetype end) {
        std::vector<Scan> &scans = chunks[size_t(begin / kObjectsPerChunk)];
        for (qsizetype number = std::max<qsizetype>(begin, 1); number < end; ++number) {
            std::vector<SourceObject::Identity> references;
            if (std::optional<SourceObject> text = qbpdf::documentDetail(*m_document).unreadObjectSource(quint32(number), 0, &references))
                scans.push_back({quint32(number), std::move(*text), std::move(references)});
        }
    });
    size_t total = 0;
    for (const std::vector<Scan> &scans : chunks)
        total += scans.size();
    m_scans.reserve(total);
    for (std::vector<Scan> &scans : chunks)
        std::move(scans.begin(), scans.end(), std::back_inserter(m_scans));
}

std::optional<SourceObject> SourceScans::source(SourceObject::Identity identity, std::vector<SourceObject::Identity> *references)
{
    const auto [number, generation] = identity;
    const auto scan = std::lower_bound(m_scans.cbegin(), m_scans.cend(), number,
                                       [](const Scan &scan, quint32 wanted) { return scan.number < wanted; });
    if (generation == 0 && scan != m_scans.cend() && scan->number == number && qbpdf::documentDetail(*m_document).isUnreadObject(number, 0)) {
        if (references)
            references->insert(references->end(), scan->references.cbegin(), scan->references.cend());
        return scan->text;
    }
    return unparsedSource(*m_document, identity, references);
}

}
