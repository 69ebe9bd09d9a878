#include "model/commands/PageContentRun.h"

#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"

#include <QBPDFKit/document/QBPDFDocDataRebuild.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/support/UndoManager.h>

#include <QCoreApplication>
#include <QThreadPool>
#include <QTimer>

namespace {

// Registers the entry that refreshes the pages after the rest of the step was undone or
// redone; the engine's entries run in the same pass, so the refresh waits for the next turn.
void registerRefresh(RZPDFDocument &document, const QList<qsizetype> &indexes)
{
    document.undoManager().registerUndo([weak = document.weak_from_this(), indexes] {
        const auto owner = weak.lock();
        if (!owner)
            return;
        owner->setDocumentEdited(true);
        registerRefresh(*owner, indexes);
        QTimer::singleShot(0, owner.get(), [weak, indexes] {
            if (const auto later = weak.lock())
                PageContentRun::refreshPages(*later, indexes);
        });
    });
}

// Has the page read again, its new content read afresh, or puts back `reread`, the parse a redo
// finds it had after the run. The parse it had before is kept for the undo, which puts it back
// first: the undo steps of the run and of earlier content edits point into it, and once they ran
// the content is what it was read from again. The undo keeps the parse it leaves for the redo.
void rereadKeepingParse(RZPDFDocument &document, const std::shared_ptr<QBPDFPage> &page,
                        const std::shared_ptr<const qbpdf::ParsedContent> &reread = nullptr)
{
    document.undoManager().registerUndo(
        [weak = document.weak_from_this(), weakPage = std::weak_ptr(page), parsed = page->parsedContent()] {
            const auto owner = weak.lock();
            const auto pdfPage = weakPage.lock();
            if (!owner || !pdfPage)
                return;
            const auto left = RZPDFPage::parseRead(*pdfPage);
            pdfPage->restoreParsedContent(*parsed);
            owner->undoManager().registerUndo([weak, weakPage, left] {
                const auto again = weak.lock();
                if (const auto samePage = weakPage.lock(); again && samePage)
                    rereadKeepingParse(*again, samePage, left);
            });
        });
    if (reread)
        page->restoreParsedContent(*reread);
    else
        page->resetContent();
}

// The document's bytes rebuilt off this thread for its readers, which read them as they are
// meanwhile (the page view draws the pages as they were); the pages are drawn again once the new
// bytes are taken, or refused because the document changed since.
void rebuildBytesAhead(RZPDFDocument &document, const QList<qsizetype> &pages)
{
    // The new bytes are taken on this thread's event loop.
    const auto engine = QCoreApplication::instance() ? document.pdfDocument() : nullptr;
    std::optional<QBPDFDocDataRebuild> rebuild = engine ? QBPDFRebuildDocDataAhead(*engine) : std::nullopt;
    if (!rebuild)
        return;
    QThreadPool::globalInstance()->start([rebuild = std::move(*rebuild), weak = document.weak_from_this(), pages]() mutable {
        const QBPDFSharedBytes bytes = rebuild.join();
        // The serialised objects go now, not once the bytes are taken.
        rebuild.join = nullptr;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [rebuild, weak, pages, bytes] {
                const auto owner = weak.lock();
                const auto ownerEngine = owner ? owner->pdfDocument() : nullptr;
                if (!ownerEngine)
                    return;
                QBPDFAdoptRebuiltDocData(*ownerEngine, rebuild, bytes);
                PageContentRun::refreshPages(*owner, pages);
            },
            Qt::QueuedConnection);
    });
}

} // namespace

PageContentRun::PageContentRun(std::shared_ptr<RZPDFDocument> document, QList<qsizetype> indexes, QString actionName,
                               Edit edit)
    : m_document(std::move(document)), m_indexes(std::move(indexes)), m_actionName(std::move(actionName)),
      m_edit(std::move(edit))
{
}

PageContentRun::~PageContentRun()
{
    // A run dropped midway is rolled back like a failed one.
    if (!m_ended && m_grouping) {
        m_error = QCoreApplication::translate("PageContentRun", "The run was stopped.");
        finish();
    }
}

bool PageContentRun::step()
{
    if (m_ended)
        return false;
    if (!m_grouping) {
        m_document->undoManager().beginUndoGrouping();
        m_grouping = true;
    }
    if (m_next < m_indexes.size()) {
        const qsizetype index = m_indexes.at(m_next);
        const auto page = index >= 0 && index < m_document->pageCount() ? m_document->pageAtIndex(index) : nullptr;
        const std::optional<bool> result = page ? edit(*page, index) : std::nullopt;
        if (!result)
            m_error = QCoreApplication::translate("PageContentRun", "Page %1 could not be changed.").arg(index + 1);
        else if (*result)
            m_changed.append(index);
        ++m_next;
    }
    if (m_error || m_next == m_indexes.size())
        finish();
    return !m_ended;
}

std::optional<bool> PageContentRun::edit(RZPDFPage &page, qsizetype index)
{
    const auto pdfPage = page.pdfPage();
    if (m_keepsUndo || !pdfPage)
        return m_edit(page, index);
    const bool skipped = pdfPage->skipPageStructureUndo();
    pdfPage->setSkipPageStructureUndo(true);
    const std::optional<bool> result = m_edit(page, index);
    pdfPage->setSkipPageStructureUndo(skipped);
    if (!result)
        return result;
    // The edit is in the page's objects: its parse goes now, edited tree and all (no undo step
    // points into it), and the page is read again when next used.
    const bool released = pdfPage->releaseWrittenContentModel() == QBPDFPage::ContentRelease::Released;
    if (!released && *result)
        pdfPage->resetContent();
    return result;
}

void PageContentRun::runToEnd()
{
    while (step()) {
    }
}

void PageContentRun::finish()
{
    m_ended = true;
    qbpdf::UndoManager &undo = m_document->undoManager();
    if (m_error) {
        // Taken back whole, with nothing left to redo: the failed run is gone.
        undo.rollBackOpenGroup();
    } else {
        if (!m_changed.isEmpty())
            registerRefresh(*m_document, m_changed);
        for (const qsizetype index : m_keepsUndo ? m_changed : QList<qsizetype>()) {
            if (const auto pdfPage = index < m_document->pageCount() ? m_document->pageAtIndex(index)->pdfPage() : nullptr)
                rereadKeepingParse(*m_document, pdfPage);
        }
        undo.setActionName(m_actionName);
        undo.endUndoGrouping();
        if (!m_changed.isEmpty()) {
            if (const auto engine = m_document->pdfDocument())
                engine->updateDocDataForReadersLater();
            // A run whose document is written out and dropped has no readers to wait for.
            if (m_keepsUndo)
                rebuildBytesAhead(*m_document, m_changed);
            m_document->setDocumentEdited(true);
        }
    }
    refreshPages(*m_document, m_changed);
}

void PageContentRun::refreshPages(RZPDFDocument &document, const QList<qsizetype> &indexes)
{
    for (const qsizetype index : indexes) {
        if (index < document.pageCount()) {
            const auto page = document.pageAtIndex(index);
            page->clearPageCache();
            page->pageChanged();
        }
    }
}
