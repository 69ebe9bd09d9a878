/*
 * Keeps two lists of outline items for the page: those that point to it, and the table of contents
 * entries deleted with it. Both live in the seldom-used state. Writers create that state when
 * needed, while readers, clearing and removal use it only if it exists, so asking a plain page
 * costs no allocation. Items are saved or collected first and can then be pointed at the page
 * again in a given document.
 */
#include <QBPDFKit/page/QBPDFPage.h>
#include "page/QBPDFPagePrivate.h"

#include "page/PageOutlines.h"
#include "page/PageSeldomState.h"

#include <QBPDFKit/support/NotificationCenter.h>

void QBPDFPage::saveOutlineItemsPointingToThePageFromOutline(const std::shared_ptr<QBPDFOutline> &outline)
{
    // Replaces whatever was saved before, as collecting does; the two calls share one list and
    // differ only in the last argument.
    d->seldom().savedPointingOutlines = qbpdf::pageOutlineFunctions().outlineItemsPointingToPage(outline, shared_from_this(), true);
}

void QBPDFPage::collectOutlineItemsPointingToThePageFromOutline(const std::shared_ptr<QBPDFOutline> &outline)
{
    d->seldom().savedPointingOutlines = qbpdf::pageOutlineFunctions().outlineItemsPointingToPage(outline, shared_from_this(), false);
}

void QBPDFPage::reconnectSavedPointingOutlinesToDocument(const std::shared_ptr<QBPDFDocument> &document)
{
    // The saved list is left as it was; emptying it is a separate call to
    // clearSavedPointingOutlines().
    qbpdf::pageOutlineFunctions().pointOutlineItemsAtPage(savedPointingOutlines(), shared_from_this(), document);
}

void QBPDFPage::setPageDeletedTOCEntries(const QList<std::shared_ptr<QBPDFOutline>> &entries)
{
    d->seldom().deletedTOCEntries = entries;
    // Only replacing the whole list posts this; adding or removing a single entry below changes it
    // silently.
    qbpdf::NotificationCenter::defaultCenter().post(QStringLiteral("deletedTOCEntries"), shared_from_this());
}

QList<std::shared_ptr<QBPDFOutline>> QBPDFPage::savedPointingOutlines() const
{
    const qbpdf::PageSeldomState *seldom = d->seldomIfMade();
    return seldom ? seldom->savedPointingOutlines : QList<std::shared_ptr<QBPDFOutline>>();
}

void QBPDFPage::clearSavedPointingOutlines()
{
    if (qbpdf::PageSeldomState *seldom = d->seldomIfMade())
        seldom->savedPointingOutlines.clear();
}

void QBPDFPage::setSavedPointingOutlines(const QList<std::shared_ptr<QBPDFOutline>> &items)
{
    d->seldom().savedPointingOutlines = items;
}

QList<std::shared_ptr<QBPDFOutline>> QBPDFPage::deletedTOCEntries() const
{
    const qbpdf::PageSeldomState *seldom = d->seldomIfMade();
    return seldom ? seldom->deletedTOCEntries : QList<std::shared_ptr<QBPDFOutline>>();
}

void QBPDFPage::addDeletedTOCEntry(const std::shared_ptr<QBPDFOutline> &entry)
{
    d->seldom().deletedTOCEntries.append(entry);
}

void QBPDFPage::removeDeletedTOCEntry(const std::shared_ptr<QBPDFOutline> &entry)
{
    // Duplicates are possible, since adding does not check for them, and one removal takes out
    // every copy.
    if (qbpdf::PageSeldomState *seldom = d->seldomIfMade())
        seldom->deletedTOCEntries.removeAll(entry);
}
