#include <QBPDFKit/document/QBPDFDocument.h>
#include "document/QBPDFDocumentDetail.h"

#include <QBPDFKit/page/QBPDFPage.h>

namespace {
// Rotation removal rewrites and re-reads the whole document: not for very large ones.
constexpr quint32 kMaxObjectsForRotationRemoval = 30000;
constexpr qsizetype kMaxPagesForRotationRemoval = 1000;
}

void QBPDFDocument::removePagesRotation()
{
    if (d->m_noRemoveRotation || objectCount() > kMaxObjectsForRotationRemoval || d->m_pages.size() > kMaxPagesForRotationRemoval)
        return;
    bool changed = false;
    for (const auto &page : d->m_pages)
        changed = page->removePageRotation() || changed;
    if (changed)
        d->adoptRewrite(d->rewrittenBytes(), true);
}

void QBPDFDocument::compressImages()
{
    for (const auto &page : d->m_pages)
        page->compressImageXObjects();
}

bool QBPDFDocument::containsOCRText()
{
    for (const auto &page : d->m_pages)
        if (page->containsOCRText())
            return true;
    return false;
}
