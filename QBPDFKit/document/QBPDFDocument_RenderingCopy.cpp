#include <QBPDFKit/document/QBPDFDocument.h>
#include "document/QBPDFDocumentDetail.h"

#include <QBPDFKit/document/QBPDFRenderingCopy.h>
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
    std::lock_guard guard(d->m_rebuildLock);
    // The renderer cannot open this encryption: it gets decrypted bytes and no password.
    const bool decrypted = encryptionAlgorithm() == kEncryptionAlgorithmAES256Rev6;
    if (decrypted)
        decryptDocDataIfNeeded();
    // The renderer parses the file's structure when it loads it, so the copy of these bytes is
    // made when something first draws or asks about it, not while opening. Pages handed out before
    // keep the old copy alive until they are finished.
    d->m_renderingCopy->request(d->sourceBytes(), decrypted ? std::nullopt : password);
    updatePageIndexes();
}

std::shared_ptr<qbpdf::PlatformPDFDocument> qbpdf::QBPDFDocumentPrivate::renderingCopy() const
{
    return m_renderingCopy->copy();
}

std::shared_ptr<qbpdf::PlatformPDFPage> qbpdf::QBPDFDocumentPrivate::CGPDFPageNumber(quint32 number)
{
    const auto copy = renderingCopy();
    return copy ? copy->page(int(std::min<quint32>(number, INT_MAX))) : nullptr;
}

std::shared_ptr<qbpdf::PlatformPDFPage> qbpdf::QBPDFDocumentPrivate::CGPDFPageNumberForDrawing(quint32 number)
{
    q.updateDocDataIfOutdated();
    std::lock_guard guard(m_rebuildLock);
    const std::optional<bool> rebuild = m_renderingCopy->needsRebuildFor(number, kMaxRequestedPagesPerCopy);
    if (!rebuild)
        return nullptr;
    if (*rebuild)
        q.updateCGDocument(m_renderingCopy->lastPassword());
    return m_renderingCopy->pageForDrawing(number);
}

void qbpdf::QBPDFDocumentPrivate::finishedDrawingPage(std::shared_ptr<qbpdf::PlatformPDFPage> &page)
{
    page.reset();
}

bool QBPDFDocument::CGPDFDrawPageNumber(quint32 number, QPainter &painter)
{
    auto page = d->CGPDFPageNumberForDrawing(number);
    const bool drawn = page && page->draw(painter);
    d->finishedDrawingPage(page);
    return drawn;
}

bool QBPDFDocument::hasCGPDFDocument() const
{
    return d->renderingCopy() != nullptr;
}

int QBPDFDocument::CGPDFNumberOfPages() const
{
    const auto copy = d->renderingCopy();
    return copy ? copy->pageCount() : 0;
}

std::set<quint32> QBPDFDocument::requestedCGPageIndexes() const
{
    return d->m_renderingCopy->requestedPageIndexes();
}

std::shared_ptr<QBPDFRenderingCopy> QBPDFDocument::renderingCopy()
{
    updateDocDataIfOutdated();
    const quint64 generation = renderingCopyGeneration();
    auto copy = d->renderingCopy();
    return copy ? std::make_shared<QBPDFRenderingCopy>(std::move(copy), generation) : nullptr;
}

std::shared_ptr<QBPDFRenderingCopy> QBPDFDocument::newRenderingCopy()
{
    updateDocDataIfOutdated();
    // The generation is read first: a rebuild meanwhile makes this copy look old, never new.
    const quint64 generation = renderingCopyGeneration();
    auto own = d->m_renderingCopy->freshCopy();
    return own && !own->isLocked() ? std::make_shared<QBPDFRenderingCopy>(std::move(own), generation) : nullptr;
}

quint64 QBPDFDocument::renderingCopyGeneration() const
{
    d->q.updateDocDataIfOutdated();
    return d->m_renderingCopy->generation();
}
