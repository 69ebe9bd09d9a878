#include "document/PageReferenceIndex.h"

#include <QBPDFKit/page/QBPDFPage.h>
#include "page/QBPDFPagePrivate.h"

namespace qbpdf {

namespace {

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
        positions = m_positionsByNumber.value(number);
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
    const quint64 changes = QBPDFPagePrivate::dictionaryChangeCount();
    const bool sameList = m_indexedPages.constData() == pages.constData() && m_indexedPages.size() == pages.size();
    if (m_built && sameList && m_indexedDictionaryChanges == changes)
        return;
    m_positionsByNumber.clear();
    for (qsizetype position = 0; position < pages.size(); ++position) {
        for (const quint32 number : QBPDFPagePrivate::get(*pages.at(position)).referenceObjectNumbers())
            m_positionsByNumber[number].append(position);
    }
    m_indexedPages = pages;
    m_indexedDictionaryChanges = changes;
    m_built = true;
}

} // namespace qbpdf
