#include "model/document/RZPDFDocument.h"

#include "model/page/RZPDFPage.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/support/NotificationCenter.h>

std::shared_ptr<RZPDFDocument> RZPDFDocument::create()
{
    return std::make_shared<RZPDFDocument>();
}

std::shared_ptr<QBPDFDocument> RZPDFDocument::pdfDocument() const
{
    const std::lock_guard guard(m_atomicMutex);
    return m_pdfDocument;
}

void RZPDFDocument::setPdfDocument(const std::shared_ptr<QBPDFDocument> &document)
{
    const std::lock_guard guard(m_atomicMutex);
    m_pdfDocument = document;
}

QList<std::shared_ptr<RZPDFPage>> RZPDFDocument::pages() const
{
    const std::lock_guard guard(m_atomicMutex);
    return m_pages;
}

void RZPDFDocument::setPages(const QList<std::shared_ptr<RZPDFPage>> &pages)
{
    const std::lock_guard guard(m_atomicMutex);
    m_pages = pages;
}

std::vector<RZPDFDocument::ExtraDocument> RZPDFDocument::extraDocuments() const
{
    const std::lock_guard guard(m_atomicMutex);
    return m_extraDocuments;
}

void RZPDFDocument::addExtraDocument(const ExtraDocument &document)
{
    const std::lock_guard guard(m_atomicMutex);
    m_extraDocuments.push_back(document);
}

std::optional<QString> RZPDFDocument::documentPassword() const
{
    const std::lock_guard guard(m_atomicMutex);
    return m_documentPassword;
}

void RZPDFDocument::setDocumentPassword(const std::optional<QString> &password)
{
    const std::lock_guard guard(m_atomicMutex);
    m_documentPassword = password;
}

bool RZPDFDocument::isPortfolio() const
{
    const auto document = pdfDocument();
    return document && document->collection();
}

void RZPDFDocument::resetForRead()
{
    setPdfDocument(nullptr);
    setPages({});
    m_computedDocumentBounds = false;
}

void RZPDFDocument::wrapEnginePages()
{
    const auto document = pdfDocument();
    if (!document)
        return;
    QList<std::shared_ptr<RZPDFPage>> wrapped;
    wrapped.reserve(document->pages().size());
    const auto self = shared_from_this();
    for (const auto &pdfPage : document->pages())
        wrapped.append(RZPDFPage::pageWith(pdfPage, self));
    // One new list instead of one per page: pages are appended as addPage would.
    setPages(pages() + wrapped);
    somePagesChanged();
    pagesSavedOrReverted();
}

QStringList RZPDFDocument::widgetNames() const
{
    QStringList names;
    for (const auto &page : pages())
        names += page->widgetNames().value_or(QStringList());
    return names;
}

// --- Change reports ---

void RZPDFDocument::postNotification(const QString &name, const QVariantMap &userInfo)
{
    qbpdf::NotificationCenter::defaultCenter().post(name, shared_from_this(), userInfo);
}

void RZPDFDocument::somePagesChanged(const QVariantMap &userInfo)
{
    postNotification(RZPDFPagesChangedNotification, userInfo);
}

void RZPDFDocument::pageChanged(const std::shared_ptr<RZPDFPage> &page, const std::shared_ptr<RZPDFImprint> &imprint,
                                const std::optional<QRectF> &rect, const std::optional<QRectF> &prevRect, bool endEditing)
{
    QVariantMap userInfo;
    if (page)
        userInfo.insert(RZPDFPageKey, QVariant::fromValue(page));
    if (imprint)
        userInfo.insert(RZPDFImprintKey, QVariant::fromValue(imprint));
    if (rect)
        userInfo.insert(RZPDFImprintRectKey, *rect);
    if (prevRect)
        userInfo.insert(RZPDFImprintPrevRectKey, *prevRect);
    if (endEditing)
        userInfo.insert(RZPDFEndEditingKey, u"true"_s);
    somePagesChanged(userInfo);
}

void RZPDFDocument::pagesSavedOrReverted()
{
    postNotification(RZPDFPagesSavedOrRevertedNotification);
}

void RZPDFDocument::setEditMode(qint32 mode)
{
    m_editMode = mode;
    postNotification(RZPDFEditModeNotification);
}
