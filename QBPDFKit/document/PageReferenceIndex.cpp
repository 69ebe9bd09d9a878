/*
 * Answers page lookups from a sorted table of object numbers and page positions. A lookup turns
 * the reference into a number, refreshes the table if needed and collects the candidate positions
 * under the mutex, then lets each candidate page confirm the match after the mutex is released.
 */
#include "document/PageReferenceIndex.h"

#include <QBPDFKit/page/QBPDFPage.h>
#include "page/QBPDFPagePrivate.h"

#include <algorithm>

namespace qbpdf {

namespace {

// Gives 0 for anything that is no reference or has no number, which find takes as no page. The
// target is resolved only when the reference carries no number itself.
quint32 referencedObjectNumber(const QBPDFObjectPtr &reference)
{
    if (!reference || reference->objectType() != QBPDFObjectTypeReference)
        return 0;
    if (reference->objectNumber() != 0)
        return reference->objectNumber();
    const QBPDFObjectPtr target = reference->resolvedObject();
    return target ? target->objectNumber() : 0;
}

} // namespace

std::shared_ptr<QBPDFPage> PageReferenceIndex::find(const Pages &pages, const QBPDFObjectPtr &reference) const
{
    const quint32 number = referencedObjectNumber(reference);
    if (number == 0)
        return nullptr;
    QList<qsizetype> positions;
    {
        std::lock_guard lock(m_mutex);
        rebuildIfStale(pages);
        // Position 0 is the lowest possible, so the search lands on the number's first entry: for
        // 7 in (5,2), (7,0), (7,4) it starts at (7,0).
        const auto first = std::lower_bound(m_positionsByNumber.begin(), m_positionsByNumber.end(), std::pair(number, qsizetype(0)));
        for (auto it = first; it != m_positionsByNumber.end() && it->first == number; ++it)
            positions.append(it->second);
    }
    // Matching may resolve the reference: outside the lock.
    for (const qsizetype position : std::as_const(positions)) {
        if (pages.at(position)->matchesPageReference(reference))
            return pages.at(position);
    }
    return nullptr;
}

void PageReferenceIndex::rebuildIfStale(const Pages &pages) const
{
    // Read before the pages' numbers are collected, so a change counted during the rebuild makes
    // the next lookup rebuild again.
    const quint64 changes = QBPDFPagePrivate::dictionaryChangeCount();
    const bool sameList = m_indexedPages.constData() == pages.constData() && m_indexedPages.size() == pages.size();
    if (m_built && sameList && m_indexedDictionaryChanges == changes)
        return;
    m_positionsByNumber.clear();
    m_positionsByNumber.reserve(size_t(pages.size()));
    for (qsizetype position = 0; position < pages.size(); ++position) {
        for (const quint32 number : QBPDFPagePrivate::get(*pages.at(position)).referenceObjectNumbers())
            m_positionsByNumber.emplace_back(number, position);
    }
    // Pairs sort by number, then position, so find tries the earliest page first.
    std::sort(m_positionsByNumber.begin(), m_positionsByNumber.end());
    m_indexedPages = pages;
    m_indexedDictionaryChanges = changes;
    m_built = true;
}

} // namespace qbpdf
