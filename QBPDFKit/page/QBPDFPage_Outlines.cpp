#include <QBPDFKit/page/QBPDFPage.h>

#include "page/PageOutlines.h"

#include <QBPDFKit/support/NotificationCenter.h>

void QBPDFPage::saveOutlineItemsPointingToThePageFromOutline(const std::shared_ptr<QBPDFOutline> &outline)
{
    m_savedPointingOutlines = qbpdf::outlineItemsPointingToPage(outline, shared_from_this(), true);
}

void QBPDFPage::collectOutlineItemsPointingToThePageFromOutline(const std::shared_ptr<QBPDFOutline> &outline)
{
    m_savedPointingOutlines = qbpdf::outlineItemsPointingToPage(outline, shared_from_this(), false);
}

void QBPDFPage::reconnectSavedPointingOutlinesToDocument(const std::shared_ptr<QBPDFDocument> &document)
{
    qbpdf::pointOutlineItemsAtPage(m_savedPointingOutlines, shared_from_this(), document);
}

void QBPDFPage::setPageDeletedTOCEntries(const QList<std::shared_ptr<QBPDFOutline>> &entries)
{
    m_pageDeletedTOCEntries = entries;
    qbpdf::NotificationCenter::defaultCenter().post(QStringLiteral("deletedTOCEntries"), shared_from_this());
}
