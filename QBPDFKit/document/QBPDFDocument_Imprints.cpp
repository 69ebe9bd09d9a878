#include <QBPDFKit/document/QBPDFDocument.h>

#include "document/DocumentSaving.h"
#include "objects/ObjectStore.h"
#include "page/PageImprintWriter.h"
#include "xref/CrossReferenceChain.h"
#include "xref/QBPDFTrailer.h"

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
    const QBPDFSharedBytes old = sourceBytes();
    const QByteArray copy = qbpdf::displayCopyData(shared_from_this());
    if (copy.isEmpty())
        return;
    const auto fresh = std::make_shared<const QByteArray>(copy);
    setDataRepresentation(fresh);
    // The copy begins with the old bytes: what reads from them reads from the copy instead, so
    // that the old bytes are let go rather than held beside it.
    m_store->replaceSource(old, fresh);
    if (const auto trailer = m_crossReference->trailer())
        trailer->replaceSourceBytes(old, fresh);
}
