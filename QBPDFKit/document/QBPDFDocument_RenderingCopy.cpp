#include <QBPDFKit/document/QBPDFDocument.h>

#include "platform/PlatformPDFDocument.h"
#include "platform/PlatformPDFPage.h"
#include <QBPDFKit/support/QBPDFLog.h>

namespace {
// The renderer keeps data for every page it has drawn; a copy is rebuilt once this many
// distinct pages were drawn from it.
constexpr std::size_t kMaxRequestedPagesPerCopy = 100;
// The encryption type of AES-256 revision 6, which the renderer cannot open itself.
constexpr int kEncryptionAlgorithmAES256Rev6 = 6;
}

void QBPDFDocument::updateCGDocument(const std::optional<QString> &password)
{
    std::lock_guard guard(m_lock);
    m_lastPassword = password;
    // The renderer cannot open this encryption: it gets decrypted bytes and no password.
    const bool decrypted = encryptionAlgorithm() == kEncryptionAlgorithmAES256Rev6;
    if (decrypted)
        decryptDocDataIfNeeded();
    {
        // The renderer reads the whole file when it loads it, so the copy of these bytes is
        // made when something first draws or asks about it, not while opening. Pages handed
        // out before keep the old copy alive until they are finished.
        std::lock_guard copyGuard(m_renderingCopyMutex);
        m_pendingRenderingCopy = PendingRenderingCopy{dataRepresentation(), decrypted ? std::nullopt : password};
        m_documentRef.reset();
        m_requestedCGPageIndexes.clear();
    }
    updatePageIndexes();
}

std::shared_ptr<qbpdf::PlatformPDFDocument> QBPDFDocument::buildRenderingCopy(const PendingRenderingCopy &pending)
{
    if (!pending.data) {
        QBPDFLog(QStringLiteral("CGDataProviderCreateWithCFData() failed to create a data provider with the specified data."));
        return nullptr;
    }
    std::shared_ptr<qbpdf::PlatformPDFDocument> copy = qbpdf::PlatformPDFDocument::fromData(*pending.data, pending.password.value_or(QString()));
    if (!copy)
        QBPDFLog(QStringLiteral("CGPDFDocumentCreateWithProvider() failed to create a document with the specified data provider."));
    else if (pending.password && !copy->isEncrypted())
        QBPDFLog(QStringLiteral("CGPDFDocumentIsEncrypted() reports that the document is not encrypted although it should be."));
    else if (pending.password && copy->isLocked())
        QBPDFLog(QStringLiteral("CGPDFDocumentUnlockWithPassword() failed to unlock the document with the specified password."));
    return copy;
}

std::shared_ptr<qbpdf::PlatformPDFDocument> QBPDFDocument::currentRenderingCopy() const
{
    if (m_pendingRenderingCopy) {
        m_documentRef = buildRenderingCopy(*m_pendingRenderingCopy);
        m_pendingRenderingCopy.reset();
    }
    return m_documentRef;
}

std::shared_ptr<qbpdf::PlatformPDFDocument> QBPDFDocument::renderingCopy() const
{
    std::lock_guard copyGuard(m_renderingCopyMutex);
    return currentRenderingCopy();
}

std::shared_ptr<qbpdf::PlatformPDFPage> QBPDFDocument::CGPDFPageNumber(quint32 number)
{
    const auto copy = renderingCopy();
    return copy ? copy->page(int(std::min<quint32>(number, INT_MAX))) : nullptr;
}

std::shared_ptr<qbpdf::PlatformPDFPage> QBPDFDocument::CGPDFPageNumberForDrawing(quint32 number)
{
    std::lock_guard guard(m_lock);
    bool rebuild = false;
    {
        std::lock_guard copyGuard(m_renderingCopyMutex);
        if (!currentRenderingCopy())
            return nullptr;
        rebuild = !m_requestedCGPageIndexes.contains(number) && m_requestedCGPageIndexes.size() > kMaxRequestedPagesPerCopy;
    }
    if (rebuild)
        updateCGDocument(m_lastPassword);
    std::shared_ptr<qbpdf::PlatformPDFDocument> copy;
    {
        std::lock_guard copyGuard(m_renderingCopyMutex);
        copy = currentRenderingCopy();
        if (copy)
            m_requestedCGPageIndexes.insert(number);
    }
    // The page holds its copy until it is handed back, whatever replaces the copy meanwhile.
    return copy ? copy->page(int(std::min<quint32>(number, INT_MAX))) : nullptr;
}

void QBPDFDocument::finishedDrawingPage(std::shared_ptr<qbpdf::PlatformPDFPage> &page)
{
    page.reset();
}

bool QBPDFDocument::CGPDFDrawPageNumber(quint32 number, QPainter &painter)
{
    auto page = CGPDFPageNumberForDrawing(number);
    const bool drawn = page && page->draw(painter);
    finishedDrawingPage(page);
    return drawn;
}

bool QBPDFDocument::hasCGPDFDocument() const
{
    return renderingCopy() != nullptr;
}

int QBPDFDocument::CGPDFNumberOfPages() const
{
    const auto copy = renderingCopy();
    return copy ? copy->pageCount() : 0;
}

std::set<quint32> QBPDFDocument::requestedCGPageIndexes() const
{
    std::lock_guard copyGuard(m_renderingCopyMutex);
    return m_requestedCGPageIndexes;
}
