#include "document/QBPDFDocument.h"

#include "platform/PlatformPDFDocument.h"
#include "platform/PlatformPDFPage.h"
#include "platform/QBPDFLog.h"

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
    // Readers keep seeing the old copy until the new one is whole; then it is swapped in at once.
    installRenderingCopy(buildRenderingCopy(password));
    updatePageIndexes();
}

std::shared_ptr<PlatformPDFDocument> QBPDFDocument::buildRenderingCopy(const std::optional<QString> &password)
{
    const bool decrypted = encryptionAlgorithm() == kEncryptionAlgorithmAES256Rev6;
    if (decrypted)
        decryptDocDataIfNeeded();

    const QBPDFSharedBytes data = dataRepresentation();
    if (!data) {
        QBPDFLog(QStringLiteral("CGDataProviderCreateWithCFData() failed to create a data provider with the specified data."));
        return nullptr;
    }
    std::shared_ptr<PlatformPDFDocument> copy = PlatformPDFDocument::fromData(*data, decrypted ? QString() : password.value_or(QString()));
    if (!decrypted) {
        if (!copy)
            QBPDFLog(QStringLiteral("CGPDFDocumentCreateWithProvider() failed to create a document with the specified data provider."));
        else if (password && !copy->isEncrypted())
            QBPDFLog(QStringLiteral("CGPDFDocumentIsEncrypted() reports that the document is not encrypted although it should be."));
        else if (password && copy->isLocked())
            QBPDFLog(QStringLiteral("CGPDFDocumentUnlockWithPassword() failed to unlock the document with the specified password."));
    }
    return copy;
}

void QBPDFDocument::installRenderingCopy(std::shared_ptr<PlatformPDFDocument> copy)
{
    std::lock_guard copyGuard(m_renderingCopyMutex);
    m_documentRef = std::move(copy);
    m_requestedCGPageIndexes.clear();
}

std::shared_ptr<PlatformPDFDocument> QBPDFDocument::renderingCopy() const
{
    std::lock_guard copyGuard(m_renderingCopyMutex);
    return m_documentRef;
}

std::shared_ptr<PlatformPDFPage> QBPDFDocument::CGPDFPageNumber(quint32 number)
{
    const auto copy = renderingCopy();
    return copy ? copy->page(int(std::min<quint32>(number, INT_MAX))) : nullptr;
}

std::shared_ptr<PlatformPDFPage> QBPDFDocument::CGPDFPageNumberForDrawing(quint32 number)
{
    std::lock_guard guard(m_lock);
    bool rebuild = false;
    {
        std::lock_guard copyGuard(m_renderingCopyMutex);
        if (!m_documentRef)
            return nullptr;
        rebuild = !m_requestedCGPageIndexes.contains(number) && m_requestedCGPageIndexes.size() > kMaxRequestedPagesPerCopy;
    }
    if (rebuild)
        updateCGDocument(m_lastPassword);
    std::shared_ptr<PlatformPDFDocument> copy;
    {
        std::lock_guard copyGuard(m_renderingCopyMutex);
        copy = m_documentRef;
        if (copy)
            m_requestedCGPageIndexes.insert(number);
    }
    // The page holds its copy until it is handed back, whatever replaces the copy meanwhile.
    return copy ? copy->page(int(std::min<quint32>(number, INT_MAX))) : nullptr;
}

void QBPDFDocument::finishedDrawingPage(std::shared_ptr<PlatformPDFPage> &page)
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
