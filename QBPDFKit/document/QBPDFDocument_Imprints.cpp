#include <QBPDFKit/document/QBPDFDocument.h>

#include "page/PageImprintWriter.h"

#include <QBPDFKit/page/QBPDFPage.h>

bool QBPDFDocument::setupImprints()
{
    if (m_noRemoveImprints)
        return false;
    bool read = false;
    for (const auto &page : pages())
        read = page->setupImprints() || read;
    return read;
}

bool QBPDFDocument::hasImprints()
{
    const auto all = pages();
    return std::any_of(all.cbegin(), all.cend(), [](const auto &page) { return page->hasImprints(); });
}

void QBPDFDocument::storeImprintsInPages()
{
    qbpdf::PageImprintWriter writer;
    for (const auto &page : pages())
        writer.writePage(*page);
}
