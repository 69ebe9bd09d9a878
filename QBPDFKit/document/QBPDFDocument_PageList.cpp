/*
 * Looks up pages and annotations and changes the page list. Inserting, removing and undoing all go
 * through setPagesFromArray(), which replaces the list, brings the outline into line with it and
 * registers the way back.
 */
#include <QBPDFKit/document/QBPDFDocument.h>
#include "document/QBPDFDocumentDetail.h"

#include "document/DocumentOutline.h"
#include "document/PageList.h"
#include "document/PageReferenceIndex.h"
#include "page/PageAnnotations.h"
#include <QBPDFKit/page/QBPDFPage.h>

std::shared_ptr<QBPDFPage> QBPDFDocument::pageAtIndex(quint64 index) const
{
    // Compared unsigned, so an index too large for qsizetype is turned away before the cast.
    return index < quint64(d->m_pages.size()) ? d->m_pages.at(qsizetype(index)) : nullptr;
}

quint64 QBPDFDocument::indexForPage(const std::shared_ptr<QBPDFPage> &page) const
{
    const auto index = page ? qbpdf::PageList::indexOf(d->m_pages, *page) : std::nullopt;
    return index ? quint64(*index) : kNotFound;
}

bool QBPDFDocument::insertPage(const std::shared_ptr<QBPDFPage> &page, quint64 index)
{
    const auto changed = qbpdf::PageList::withInsertedPage(d->m_pages, page, index);
    // A refused insertion leaves the list and outline alone and registers no undo.
    if (changed)
        setPagesFromArray(*changed);
    return changed.has_value();
}

bool QBPDFDocument::removePageAtIndex(quint64 index)
{
    const auto changed = qbpdf::PageList::withoutPageAtIndex(d->m_pages, index);
    if (changed)
        setPagesFromArray(*changed);
    return changed.has_value();
}

void QBPDFDocument::setPagesFromArray(const QList<std::shared_ptr<QBPDFPage>> &pages)
{
    // Taken before setPages() replaces the list, for both the comparison and the undo. Going from
    // A, B, C to A, C, D gives D as added and B as removed.
    const QList<std::shared_ptr<QBPDFPage>> previous = d->m_pages;
    const auto added = qbpdf::PageList::pagesNotIn(pages, previous);
    const auto removed = qbpdf::PageList::pagesNotIn(previous, pages);
    setPages(pages);
    const auto root = outlineRoot();
    qbpdf::documentOutlineFunctions().reconnectSavedOutlineItems(root, added);
    removeTOCEntriesForPages(removed, root);
    addTOCEntriesForPages(added);
    // Undoing replaces the list again, which registers the redo in turn.
    d->m_pageList->registerUndo([document = weak_from_this(), previous] {
        // The weak pointer keeps a pending undo from holding the document alive; once the document
        // is gone, the undo does nothing. The captured list does keep its removed pages alive.
        if (const auto strong = document.lock())
            strong->setPagesFromArray(previous);
    });
}

std::shared_ptr<QBPDFPage> QBPDFDocument::pageForReference(const QBPDFObjectPtr &reference) const
{
    return d->m_pageReferences->find(d->m_pages, reference);
}

std::shared_ptr<QBPDFAnnotation> QBPDFDocument::annotationWithObjectNumber(quint32 number) const
{
    // Pages are asked in order and the first hit ends the search.
    for (const auto &page : pages()) {
        if (auto found = qbpdf::pageAnnotationFunctions().annotationWithObjectNumber(page->annotationImprints(), number))
            return found;
    }
    return nullptr;
}

void QBPDFDocument::setPageListUndoRegistrar(std::function<void(std::function<void()> undo)> registrar)
{
    d->m_pageList->setUndoRegistrar(std::move(registrar));
}
