#pragma once

#include <QBPDFKit/objects/QBPDFObject.h>

#include <QList>
#include <QtGlobal>

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class QBPDFPage;

namespace qbpdf {

// Finds the page a reference points to without scanning the page list each time: destinations
// and outline items of a large file look up thousands of pages at open. The index is rebuilt
// when the list or any page's dictionary has changed since it was made, so an answer is always
// the one a scan of the list would give.
class PageReferenceIndex
{
public:
    using Pages = QList<std::shared_ptr<QBPDFPage>>;

    // The first page of `pages` that `reference` points to (now or before a rebinding); none
    // when it points to no page of the list.
    std::shared_ptr<QBPDFPage> find(const Pages &pages, const QBPDFObjectPtr &reference) const;

private:
    void rebuildIfStale(const Pages &pages) const;

    mutable std::mutex m_mutex;
    // Held so that the list's storage cannot be reused by another list while we compare it.
    mutable Pages m_indexedPages;
    mutable quint64 m_indexedDictionaryChanges = 0;
    mutable bool m_built = false;
    // Object numbers with the positions of the pages that may carry them, sorted: a large
    // document's index is one block, not a list for each page.
    mutable std::vector<std::pair<quint32, qsizetype>> m_positionsByNumber;
};

} // namespace qbpdf
