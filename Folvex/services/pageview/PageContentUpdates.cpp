/*
 * Brings the view up to date after a page's content changed: it marks stale renders, announces the
 * change and registers undo steps that repeat this for undo and redo. A step calls its hook,
 * refreshes the page, scrolls to it and then registers its opposite. The window's part is done
 * through optional hooks, which are tested before each call.
 */
#include "services/pageview/PageContentUpdates.h"

#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>

PageContentUpdates::PageContentUpdates(const std::weak_ptr<RZPDFDocument> &document, ViewHooks hooks)
    : m_document(document), m_hooks(std::move(hooks))
{
}

void PageContentUpdates::refresh(RZPDFPage &page) const
{
    // Marked first, so whoever redraws in answer to pageChanged already finds the old cache
    // marked.
    page.markCacheToBeCleared();
    page.pageChanged();
    if (m_hooks.pageRefreshed)
        m_hooks.pageRefreshed(page);
}

void PageContentUpdates::registerViewSteps(const std::shared_ptr<RZPDFPage> &page, StepHook postUndo,
                                          StepHook postRedo) const
{
    const auto pdfPage = page->pdfPage();
    registerViewStep(page, std::move(postUndo), std::move(postRedo), pdfPage ? pdfPage->pageNumber() : 0);
}

void PageContentUpdates::registerViewStep(const std::shared_ptr<RZPDFPage> &page, StepHook thisHook,
                                          StepHook otherHook, qint64 pageNumber) const
{
    const auto document = m_document.lock();
    if (!document)
        return;
    // The step holds the document weakly: the document owns the undo manager that holds it.
    const PageContentUpdates updates(m_document, m_hooks);
    // The step owns the page and copies of the hooks, so it works after this object is gone. If
    // the engine page is missing, the hook and refresh are skipped, but the view still moves and
    // the opposite step is still registered.
    document->undoManager().registerUndo([updates, page, thisHook, otherHook, pageNumber] {
        const auto pdfPage = page->pdfPage();
        if (pdfPage) {
            if (thisHook)
                thisHook();
            updates.refresh(*page);
        }
        if (updates.m_hooks.goToPage)
            updates.m_hooks.goToPage(pageNumber);
        // The hooks change places: the first run calls postUndo and registers postRedo, the next
        // does the reverse. The page number is read again after the hook ran, and the old one is
        // kept without an engine page.
        updates.registerViewStep(page, otherHook, thisHook, pdfPage ? qint64(pdfPage->pageNumber()) : pageNumber);
    });
}

void PageContentUpdates::updateDocData(const QList<std::shared_ptr<RZPDFPage>> &pages) const
{
    QList<std::shared_ptr<QBPDFDocument>> documents;
    for (const auto &page : pages) {
        const auto pdfPage = page->pdfPage();
        const auto document = pdfPage ? pdfPage->document() : nullptr;
        // Pages may share a document, so five pages of one document ask for one update.
        if (document && !documents.contains(document))
            documents.append(document);
    }
    for (const auto &document : std::as_const(documents))
        document->updateDocDataLater();
    for (const auto &page : pages)
        page->pageChanged();
    if (m_hooks.zoomedRendersCleared)
        m_hooks.zoomedRendersCleared();
}

// False for an empty list; a page without its engine page counts as having no artifacts.
bool PageContentUpdates::hasArtifacts(const QString &subtype, const QList<std::shared_ptr<RZPDFPage>> &pages)
{
    return std::any_of(pages.cbegin(), pages.cend(), [&subtype](const std::shared_ptr<RZPDFPage> &page) {
        const auto pdfPage = page->pdfPage();
        return pdfPage && pdfPage->hasArtifactsWithSubtype(subtype);
    });
}
