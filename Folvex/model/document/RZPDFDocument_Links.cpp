// Replacing the page list with the link targets of its pages kept.
#include "model/document/RZPDFDocument.h"

#include "model/page/RZPDFPage.h"
#include "platform/MainThread.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QSet>

#include <algorithm>

// Collects one link entry per page, and gives such entries back by position once a new page list
// is in place: entry 0 goes to the new first page, so the caller orders them to match. The wrapped
// list is replaced first, then the engine's, and the signal goes out last.
QList<RZPDFAnnotLinksDest> RZPDFDocument::savePagesAnnotLinksDestArray() const
{
    QList<RZPDFAnnotLinksDest> saved;
    for (const auto &page : pages())
        saved.append(page->annotLinksDest());
    return saved;
}

void RZPDFDocument::setPages(const QList<std::shared_ptr<RZPDFPage>> &list,
                             const std::optional<QList<RZPDFAnnotLinksDest>> &linksDest)
{
    FOLVEX_ASSERT_MAIN_THREAD();
    const auto document = ensuredPdfDocument();
    // Taken before setPagesFromArray, after which the new pages could not be told from the old.
    QSet<const QBPDFPage *> previous;
    for (const auto &page : document->pages())
        previous.insert(page.get());
    setPages(list);
    QList<std::shared_ptr<QBPDFPage>> enginePages;
    for (const auto &page : list)
        enginePages.append(page->pdfPage());
    document->setPagesFromArray(enginePages);
    const auto self = shared_from_this();
    for (qsizetype index = list.size() - 1; index >= 0; --index) {
        const auto &page = list.at(index);
        page->setDocument(self);
        // An empty list counts as none and leaves the links alone. With 3 entries for 5 pages,
        // value() gives the last two default entries.
        if (linksDest && !linksDest->isEmpty())
            page->setAnnotLinksDest(linksDest->value(index));
    }
    // A page of its own the list did not hold is drawn once the bytes are rebuilt (see insertPage).
    if (std::any_of(enginePages.cbegin(), enginePages.cend(), [&](const std::shared_ptr<QBPDFPage> &page) {
            return !previous.contains(page.get()) && page->document() == document;
        }))
        document->updateDocDataWithResetPageContent(false);
    Q_EMIT pagesWereReordered();
}
