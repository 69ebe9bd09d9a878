/*
 * Holds an engine document together with the application pages that wrap its pages, and turns
 * changes into signals. After a read, wrapEnginePages leaves an empty slot in the page list for
 * each engine page and parks the engine page at the same index of a second list; the page models
 * are made later, when asked for. One mutex guards both lists, the engine document, the extra
 * documents and the password, so other threads can read them. Since wrapEnginePages appends, a
 * fresh read has to call resetForRead first and set the new engine document in between.
 */
#include "model/document/RZPDFDocument.h"

#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFAnnotationWidgetSignature.h"
#include "model/page/RZPDFPage.h"
#include "platform/MainThread.h"

#include <QBPDFKit/document/QBPDFDocument.h>

#include <QCoreApplication>
#include <utility>

// The document must be owned by a shared pointer, because wrapping pages relies on
// shared_from_this and weak_from_this.
std::shared_ptr<RZPDFDocument> RZPDFDocument::create()
{
    // The observer below captures a plain pointer: a shared one, stored in the document's own undo
    // manager, would keep the document alive forever.
    auto document = std::make_shared<RZPDFDocument>();
    // Every step registered, undone or redone changes the document: whichever command made it,
    // closing asks. The manager is the document's own, so it never outlives it.
    document->m_undoManager.setChangeObserver([edited = document.get()] { edited->setDocumentEdited(true); });
    // Its reports reach listeners that connected without a context of their own on the thread
    // they live on.
    if (const QCoreApplication *application = QCoreApplication::instance())
        document->moveToThread(application->thread());
    return document;
}

// Returns a shared pointer copied under the lock, so a caller can go on using the engine document
// even if it is replaced meanwhile.
std::shared_ptr<QBPDFDocument> RZPDFDocument::pdfDocument() const
{
    const std::lock_guard guard(m_atomicMutex);
    return m_pdfDocument;
}

void RZPDFDocument::setPdfDocument(const std::shared_ptr<QBPDFDocument> &document)
{
    FOLVEX_ASSERT_MAIN_THREAD();
    const std::lock_guard guard(m_atomicMutex);
    m_pdfDocument = document;
}

QList<std::shared_ptr<RZPDFPage>> RZPDFDocument::pages() const
{
    const std::lock_guard guard(m_atomicMutex);
    wrapAllLocked();
    return m_pages;
}

std::optional<bool> RZPDFDocument::signatureValidity(quint32 signatureObject) const
{
    const std::lock_guard guard(m_signatureValidityMutex);
    const auto found = m_signatureValidity.constFind(signatureObject);
    // None means that the last check gave no result for this number, which differs from false, a
    // signature found not valid.
    return found == m_signatureValidity.cend() ? std::nullopt : std::optional(*found);
}

void RZPDFDocument::setSignatureValidity(const QHash<quint32, bool> &validity)
{
    FOLVEX_ASSERT_MAIN_THREAD();
    {
        const std::lock_guard guard(m_signatureValidityMutex);
        m_signatureValidity = validity;
    }
    // Pages are collected under the lock but redrawn after it is released: the mutexes are not
    // recursive, so a redraw that asked this document for its pages or a validity would otherwise
    // block on its own thread.
    QList<std::shared_ptr<RZPDFPage>> made;
    {
        const std::lock_guard guard(m_atomicMutex);
        // Reads the list directly instead of through pages(), which would make every waiting page.
        // Empty slots are skipped.
        for (const auto &page : std::as_const(m_pages))
            if (page && page->hasProcessedImprints())
                made.append(page);
    }
    for (const auto &page : std::as_const(made))
        for (const auto &imprint : *page->imprints())
            if (const auto field = std::dynamic_pointer_cast<RZPDFAnnotationWidgetSignature>(imprint))
                field->appearanceChanged();
}

void RZPDFDocument::setPages(const QList<std::shared_ptr<RZPDFPage>> &pages)
{
    FOLVEX_ASSERT_MAIN_THREAD();
    const std::lock_guard guard(m_atomicMutex);
    m_pages = pages;
    // Engine pages still waiting belong to the old list; if kept, a later wrap would overwrite the
    // new page at the same index.
    m_unwrapped.clear();
    m_unwrappedCount = 0;
}

// The caller must hold m_atomicMutex. The slot in the waiting list is emptied as its page is made,
// so each page is wrapped and counted down once.
void RZPDFDocument::wrapLocked(qsizetype index) const
{
    // The waiting list may be empty or shorter than the page list; an index beyond it, or with
    // nothing waiting, has no work left.
    if (index < 0 || index >= m_unwrapped.size() || !m_unwrapped.at(index))
        return;
    // Only makes the page model, which reads nothing of the document: safe under the lock.
    m_pages[index] = RZPDFPage::pageWith(std::exchange(m_unwrapped[index], nullptr),
                                         std::const_pointer_cast<RZPDFDocument>(weak_from_this().lock()));
    if (--m_unwrappedCount == 0)
        m_unwrapped.clear();
}

void RZPDFDocument::wrapAllLocked() const
{
    // The count ends the loop as soon as the last waiting page is made, without walking the
    // remaining slots.
    for (qsizetype index = 0; m_unwrappedCount > 0 && index < m_unwrapped.size(); ++index)
        wrapLocked(index);
}

bool RZPDFDocument::holdsEnginePages(const QList<std::shared_ptr<QBPDFPage>> &enginePages) const
{
    const std::lock_guard guard(m_atomicMutex);
    if (m_pages.size() != enginePages.size())
        return false;
    for (qsizetype index = 0; index < m_pages.size(); ++index) {
        // Compares by engine page without making any page model: the waiting page if there is one,
        // else the one the model wraps, else null, which matches only a null entry.
        const std::shared_ptr<QBPDFPage> waiting = index < m_unwrapped.size() ? m_unwrapped.at(index) : nullptr;
        const std::shared_ptr<QBPDFPage> held = waiting ? waiting : m_pages.at(index) ? m_pages.at(index)->pdfPage() : nullptr;
        if (held != enginePages.at(index))
            return false;
    }
    return true;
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

// Leaves the password, file path, undo stack and signature results as they are.
void RZPDFDocument::resetForRead()
{
    setPdfDocument(nullptr);
    setPages({});
    m_computedDocumentBounds = false;
}

void RZPDFDocument::wrapEnginePages()
{
    FOLVEX_ASSERT_MAIN_THREAD();
    const auto document = pdfDocument();
    if (!document)
        return;
    const QList<std::shared_ptr<QBPDFPage>> enginePages = document->pages();
    {
        const std::lock_guard guard(m_atomicMutex);
        // Pages are appended as addPage would, each waiting to be wrapped.
        const qsizetype first = m_pages.size();
        // Pads the waiting list with nulls so that its indexes match the page list. With two
        // wrapped pages and three engine pages, it becomes two nulls and three waiting pages, the
        // page list grows to five and the count rises by three.
        m_unwrapped.resize(first);
        m_unwrapped.append(enginePages);
        m_pages.resize(m_unwrapped.size());
        m_unwrappedCount += enginePages.size();
        // A page without an engine page has nothing to wait for.
        for (qsizetype index = first; index < m_pages.size(); ++index)
            if (!m_unwrapped.at(index)) {
                m_pages[index] = RZPDFPage::pageWith(nullptr, shared_from_this());
                // The count was raised by the whole engine list, so a null entry is taken off
                // again; otherwise it would never reach zero.
                --m_unwrappedCount;
            }
        if (m_unwrappedCount == 0)
            m_unwrapped.clear();
    }
    // Reported once the lock is released, since a directly connected listener may call pages(),
    // which takes the same mutex.
    somePagesChanged();
    pagesSavedOrReverted();
}

// Makes all waiting pages, because the names come from the page models; a page without a list of
// names adds nothing.
QStringList RZPDFDocument::widgetNames() const
{
    QStringList names;
    for (const auto &page : pages())
        names += page->widgetNames().value_or(QStringList());
    return names;
}

// --- Change reports ---

void RZPDFDocument::somePagesChanged(const PageChange &change)
{
    Q_EMIT pagesChanged(change);
}

void RZPDFDocument::pageChanged(const std::shared_ptr<RZPDFPage> &page, const std::shared_ptr<RZPDFImprint> &imprint,
                                const std::optional<QRectF> &rect, const std::optional<QRectF> &prevRect, bool endEditing)
{
    // The values must follow the field order of PageChange: both rectangles have the same type, so
    // swapping them would still compile.
    somePagesChanged({page, imprint, rect, prevRect, endEditing});
}

void RZPDFDocument::pagesSavedOrReverted()
{
    Q_EMIT pagesWereSavedOrReverted();
}

void RZPDFDocument::fieldChanged(RZPDFImprint &field, const QVariant &value)
{
    // A field without a name is reported with an empty one, and a field that no shared pointer
    // owns with a null pointer, where shared_from_this would throw.
    Q_EMIT fieldValueChanged({field.fieldName().value_or(QString()), value, field.weak_from_this().lock()});
}

#include "moc_RZPDFDocument.cpp"
