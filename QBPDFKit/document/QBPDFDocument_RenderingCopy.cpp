#include <QBPDFKit/document/QBPDFDocument.h>

#include "document/RenderingCopy.h"
#include "platform/PlatformPDFDocument.h"
#include "platform/PlatformPDFPage.h"

#include <climits>

namespace {
// The renderer keeps data for every page it has drawn; a copy is rebuilt once this many
// distinct pages were drawn from it.
constexpr std::size_t kMaxRequestedPagesPerCopy = 100;
// The encryption type of AES-256 revision 6, which the renderer cannot open itself.
constexpr int kEncryptionAlgorithmAES256Rev6 = 6;
}

void QBPDFDocument::updateCGDocument(const std::optional<QString> &password)
{
    std::lock_guard guard(m_rebuildLock);
    // The renderer cannot open this encryption: it gets decrypted bytes and no password.
    const bool decrypted = encryptionAlgorithm() == kEncryptionAlgorithmAES256Rev6;
    if (decrypted)
        decryptDocDataIfNeeded();
    // The renderer reads the whole file when it loads it, so the copy of these bytes is made
    // when something first draws or asks about it, not while opening. Pages handed out before
    // keep the old copy alive until they are finished.
    m_renderingCopy->request(sourceBytes(), decrypted ? std::nullopt : password);
    updatePageIndexes();
}

std::shared_ptr<qbpdf::PlatformPDFDocument> QBPDFDocument::renderingCopy() const
{
    return m_renderingCopy->copy();
}

std::shared_ptr<qbpdf::PlatformPDFPage> QBPDFDocument::CGPDFPageNumber(quint32 number)
{
    const auto copy = renderingCopy();
    return copy ? copy->page(int(std::min<quint32>(number, INT_MAX))) : nullptr;
}

std::shared_ptr<qbpdf::PlatformPDFPage> QBPDFDocument::CGPDFPageNumberForDrawing(quint32 number)
{
    std::lock_guard guard(m_rebuildLock);
    const std::optional<bool> rebuild = m_renderingCopy->needsRebuildFor(number, kMaxRequestedPagesPerCopy);
    if (!rebuild)
        return nullptr;
    if (*rebuild)
        updateCGDocument(m_renderingCopy->lastPassword());
    return m_renderingCopy->pageForDrawing(number);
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
    return m_renderingCopy->requestedPageIndexes();
}
