// The document's page list, kept in step with the engine document's, and its geometry.
#include "model/document/RZPDFDocument.h"

#include "model/document/DocInfoRules.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "platform/MainThread.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/navigation/QBPDFDestination.h>
#include <QBPDFKit/navigation/QBPDFOutline.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <algorithm>

qint64 RZPDFDocument::pageCount() const
{
    const std::lock_guard guard(m_atomicMutex);
    return m_pages.size();
}

std::shared_ptr<RZPDFPage> RZPDFDocument::pageAtIndex(qint64 index) const
{
    const std::lock_guard guard(m_atomicMutex);
    wrapLocked(index);
    return m_pages.at(index);
}

QList<std::shared_ptr<RZPDFPage>> RZPDFDocument::pagesInRange(qint64 location, qint64 length) const
{
    const std::lock_guard guard(m_atomicMutex);
    // The indices mid takes: the part of the range inside the list.
    const qint64 size = m_pages.size();
    const qint64 first = std::clamp<qint64>(location, 0, size);
    const qint64 end = length < 0 ? size : std::clamp<qint64>(location + length, first, size);
    for (qint64 index = first; index < end; ++index)
        wrapLocked(index);
    return m_pages.mid(location, length);
}

qint64 RZPDFDocument::indexOfPage(const std::shared_ptr<RZPDFPage> &page) const
{
    // A page waiting to be wrapped has an empty slot: no page given can be it.
    if (!page)
        return kNotFound;
    const std::lock_guard guard(m_atomicMutex);
    return m_pages.indexOf(page);
}

qint64 RZPDFDocument::pageIndexOfImprint(const RZPDFImprint &imprint) const
{
    return indexOfPage(imprint.page());
}

void RZPDFDocument::addPage(const std::shared_ptr<RZPDFPage> &page)
{
    setPages(pages() << page);
}

std::shared_ptr<QBPDFDocument> RZPDFDocument::ensuredPdfDocument()
{
    if (auto document = pdfDocument())
        return document;
    auto blank = QBPDFDocument::blankDocument();
    blank->removePageAtIndex(0);
    setPdfDocument(blank);
    DocInfoRules::blankDocument(*this);
    return blank;
}

void RZPDFDocument::addPages(const QList<std::shared_ptr<RZPDFPage>> &added, const std::optional<QString> &title)
{
    FOLVEX_ASSERT_MAIN_THREAD();
    // Fields of the same name would become one field: the incoming ones are renamed.
    renameDuplicatedFieldNamesIn(added);
    setPages(pages() + added);
    const auto document = ensuredPdfDocument();
    const quint64 base = document->pageCount();
    QList<std::shared_ptr<QBPDFPage>> enginePages;
    QList<QBPDFOutline::Children> broughtItems;
    for (const auto &page : added) {
        const auto pdfPage = page->pdfPage();
        // The outline items of its old document that lead to the page travel with it. They are
        // taken before the insertion, which drops the items a page keeps.
        if (const auto source = pdfPage->document())
            pdfPage->saveOutlineItemsPointingToThePageFromOutline(source->outlineRoot());
        broughtItems.append(pdfPage->savedPointingOutlines());
        document->insertPage(pdfPage, base + enginePages.size());
        enginePages.append(pdfPage);
    }
    // The objects the new pages reach become this document's, so that it saves them.
    document->addObjectsForPages(enginePages);
    // The items of later pages go before those of earlier ones, each page's in their order.
    QBPDFOutline::Children items;
    for (qsizetype index = 0; index < enginePages.size(); ++index) {
        const auto &pdfPage = enginePages.at(index);
        pdfPage->setSavedPointingOutlines(broughtItems.at(index));
        pdfPage->reconnectSavedPointingOutlinesToDocument(document);
        items = broughtItems.at(index) + items;
        pdfPage->clearSavedPointingOutlines();
    }
    if (!enginePages.isEmpty()) {
        const auto destination = QBPDFDestination::destinationWithDictionary(QBPDFMakeDictionary({}), document);
        destination->setPage(enginePages.first());
        const auto item = QBPDFOutline::outlineWithTitle(title.value_or(u"---"_s), 0, std::nullopt, destination);
        item->setChildren(items);
        document->outlineRoot()->addChild(item);
        // The new pages are drawn once the bytes are rebuilt (see insertPage).
        document->updateDocDataLater();
    }
    somePagesChanged();
}

void RZPDFDocument::insertPage(const std::shared_ptr<RZPDFPage> &page, qint64 index)
{
    FOLVEX_ASSERT_MAIN_THREAD();
    auto list = pages();
    list.insert(index, page);
    setPages(list);
    const auto document = ensuredPdfDocument();
    document->insertPage(page->pdfPage(), index);
    // Pages are drawn from a copy of their engine document's bytes, which holds only the pages
    // those bytes were made with: a page of its own that the list did not hold before is drawn
    // once the bytes (and that copy) are rebuilt from the list, and every other page then at
    // its new place. A page of another document is drawn from that one's copy. The rebuild is
    // made when the bytes are next read, once for a run of inserts.
    if (page->pdfPage()->document() == document)
        document->updateDocDataLater();
    somePagesChanged();
}

void RZPDFDocument::removePage(const std::shared_ptr<RZPDFPage> &page)
{
    removePageAtIndex(indexOfPage(page));
}

void RZPDFDocument::removePageAtIndex(qint64 index)
{
    FOLVEX_ASSERT_MAIN_THREAD();
    auto list = pages();
    if (index < 0 || index >= list.size())
        return;
    list.removeAt(index);
    setPages(list);
    if (const auto document = pdfDocument())
        document->removePageAtIndex(index);
    somePagesChanged();
}

void RZPDFDocument::setPagesReordered(const QList<std::shared_ptr<RZPDFPage>> &reordered)
{
    setPages(reordered, std::nullopt);
}

// --- Geometry ---

QRectF RZPDFDocument::bounds()
{
    if (m_computedDocumentBounds)
        return m_documentBounds;
    m_computedDocumentBounds = true;
    for (const auto &page : pages()) {
        const QRectF pageBounds = page->bounds();
        if (pageBounds.isEmpty())
            continue;
        m_documentBounds = m_documentBounds.isEmpty() ? pageBounds : m_documentBounds.united(pageBounds);
    }
    m_documentBounds.moveTo(0, 0);
    return m_documentBounds;
}

QRectF RZPDFDocument::boundsOfPage(qint64 index) const
{
    if (index < 0 || index >= pageCount())
        return defaultPageSizeForCreation();
    return pageAtIndex(index)->bounds();
}

qint32 RZPDFDocument::rotationOfPage(qint64 index) const
{
    if (index < 0 || index >= pageCount())
        return defaultPageRotationWhenNone();
    return qint32(pageAtIndex(index)->rotationAngle());
}

QRectF RZPDFDocument::boundsOfFacingPage(qint64 index, bool facingPageOne) const
{
    // With facingPageOne pairs are 0-1, 2-3, …; without, page 0 stands alone on the right and
    // its pair is twice its width, as the page view lays it out.
    const qint64 left = facingPageOne ? index - index % 2 : (index % 2 ? index : index - 1);
    const qint64 right = left + 1;
    const bool hasLeft = left >= 0 && left < pageCount();
    const bool hasRight = right < pageCount();
    const QRectF leftBounds = boundsOfPage(left);
    const QRectF rightBounds = boundsOfPage(right);
    if (hasLeft && hasRight)
        return {0, 0, leftBounds.width() + rightBounds.width(), std::max(leftBounds.height(), rightBounds.height())};
    if (hasLeft)
        return {0, 0, 2 * leftBounds.width(), leftBounds.height()};
    if (hasRight)
        return {0, 0, 2 * rightBounds.width(), rightBounds.height()};
    const QRectF creation = defaultPageSizeForCreation();
    return {0, 0, 2 * creation.width(), creation.height()};
}
