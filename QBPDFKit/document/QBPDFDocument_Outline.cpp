/*
 * Reads and rearranges the document's outline, mostly by passing calls on to
 * documentOutlineFunctions(), while the document itself keeps the outline root and the bookmarks
 * item. Methods that pass shared_from_this() need a document already held by a shared_ptr.
 */
#include <QBPDFKit/document/QBPDFDocument.h>
#include "document/QBPDFDocumentDetail.h"

#include "document/DocumentOutline.h"

void QBPDFDocument::processOutline()
{
    qbpdf::documentOutlineFunctions().readDocumentOutline(shared_from_this());
}

void QBPDFDocument::processOutlineLevel(const QBPDFObjectPtr &first, const std::shared_ptr<QBPDFOutline> &parent,
                                        bool isBookmark, qint64 level)
{
    qbpdf::documentOutlineFunctions().readOutlineLevel(shared_from_this(), first, parent, isBookmark, level);
}

std::shared_ptr<QBPDFOutline> QBPDFDocument::outlineRoot() const
{
    // A document that was never read (or made empty) still shows an empty outline.
    std::lock_guard guard(d->m_outlineRootLock);
    // Made on first use inside a const getter: without the lock, two threads could each make a
    // root and go on with different ones.
    if (!d->m_outlineRoot)
        d->m_outlineRoot = qbpdf::documentOutlineFunctions().makeOutlineRoot();
    return d->m_outlineRoot;
}

std::optional<QList<std::shared_ptr<QBPDFOutline>>> QBPDFDocument::bookmarks() const
{
    return qbpdf::documentOutlineFunctions().bookmarksUnder(d->m_bookmarksOutlineRoot);
}

std::shared_ptr<QBPDFOutline> QBPDFDocument::createBookmarksTopLevel()
{
    // The item is remembered because bookmarks() lists what lies under it; calling this again
    // replaces the remembered one.
    d->m_bookmarksOutlineRoot = qbpdf::documentOutlineFunctions().addBookmarksItem(outlineRoot());
    return d->m_bookmarksOutlineRoot;
}

void QBPDFDocument::addTOCEntriesForPages(const QList<std::shared_ptr<QBPDFPage>> &pages)
{
    qbpdf::documentOutlineFunctions().restoreOutlineEntriesOfPages(shared_from_this(), pages);
}

void QBPDFDocument::removeTOCEntriesForPages(const QList<std::shared_ptr<QBPDFPage>> &pages,
                                             const std::shared_ptr<QBPDFOutline> &startingAt)
{
    qbpdf::documentOutlineFunctions().parkOutlineEntriesOfPages(pages, startingAt);
}
