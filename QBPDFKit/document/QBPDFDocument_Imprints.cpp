#include <QBPDFKit/document/QBPDFDocument.h>

#include "document/DocumentSaving.h"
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

void QBPDFDocument::prepareDisplayCopy()
{
    const auto all = pages();
    if (std::none_of(all.cbegin(), all.cend(), [](const auto &page) { return !page->contentImprints().isEmpty(); }))
        return;
    const QByteArray copy = qbpdf::displayCopyData(shared_from_this());
    if (!copy.isEmpty())
        setDataRepresentation(std::make_shared<const QByteArray>(copy));
}
