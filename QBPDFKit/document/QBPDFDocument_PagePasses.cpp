#include <QBPDFKit/document/QBPDFDocument.h>

#include <QBPDFKit/page/QBPDFPage.h>

#include <algorithm>

namespace {

// Rotation removal rewrites and re-reads the whole file; larger documents keep their rotation.
constexpr quint32 kMaxObjectsForRotationPass = 30000;
constexpr quint64 kMaxPagesForRotationPass = 1000;

}

void QBPDFDocument::removePagesRotation()
{
    if (m_noRemoveRotation || objectCount() > kMaxObjectsForRotationPass || pageCount() > kMaxPagesForRotationPass)
        return;
    bool changed = false;
    for (const auto &page : pages())
        changed = page->removePageRotation() || changed;
    if (changed)
        updateDocData();
}

void QBPDFDocument::compressImages()
{
    for (const auto &page : pages())
        page->compressImageXObjects();
}

bool QBPDFDocument::containsOCRText()
{
    const auto all = pages();
    return std::any_of(all.cbegin(), all.cend(), [](const auto &page) { return page->containsOCRText(); });
}
