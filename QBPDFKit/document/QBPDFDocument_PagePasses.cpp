#include <QBPDFKit/document/QBPDFDocument.h>
#include "document/QBPDFDocumentDetail.h"

#include <QBPDFKit/page/QBPDFPage.h>

namespace {
// Rotation removal rewrites and re-reads the whole document: not for very large ones.
constexpr quint32 kMaxObjectsForRotationRemoval = 30000;
constexpr qsizetype kMaxPagesForRotationRemoval = 1000;
}

bool qbpdf::QBPDFDocumentPrivate::removesRotationOf(qint64 pageCount) const
{
    return !m_noRemoveRotation && q.objectCount() <= kMaxObjectsForRotationRemoval && pageCount <= kMaxPagesForRotationRemoval;
}

void QBPDFDocument::removePagesRotation()
{
    const std::vector<bool> knownUpright = std::exchange(d->m_pagesKnownUpright, {});
    if (!d->removesRotationOf(d->m_pages.size()))
        return;
    // A page the open knows upright and uncropped has nothing to turn: its dictionary stays unread.
    const bool known = knownUpright.size() == size_t(d->m_pages.size());
    bool changed = false;
    for (qsizetype k = 0; k < d->m_pages.size(); ++k)
        if (!known || !knownUpright[size_t(k)])
            changed = d->m_pages.at(k)->removePageRotation() || changed;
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
