#include <QBPDFKit/document/QBPDFDocument.h>
#include "document/QBPDFDocumentDetail.h"

#include "document/DocumentSaving.h"
#include "objects/ObjectStore.h"
#include "support/ParallelChunks.h"
#include "page/PageImprintWriter.h"
#include "page/StoredImprintReader.h"
#include "xref/CrossReferenceChain.h"
#include "xref/QBPDFTrailer.h"

#include "objects/ObjectLock.h"
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <vector>

namespace {
// Fewer pages are looked at on the calling thread.
constexpr qsizetype kParallelMinimum = 64;
// Pages looked at by one thread at a time.
constexpr qsizetype kPagesPerChunk = 256;

// By page, whether it may hold stored page objects: a page dictionary without the key holds
// none. Nothing is parsed: a page the page tree's walk saw without the key (`storingNone`, by
// page) while it had the text at hand is not looked at again, so its dictionary stays unread;
// another page's dictionary is looked at in its text when it waits to be parsed. Large
// documents are looked at on a few threads at once.
std::vector<char> pagesWithImprintKey(const QList<std::shared_ptr<QBPDFPage>> &pages, const std::vector<bool> &storingNone)
{
    std::vector<char> candidates(size_t(pages.size()), 1);
    const auto lookAt = [&](qsizetype begin, qsizetype end) {
        for (qsizetype k = begin; k < end; ++k) {
            if (size_t(k) < storingNone.size() && storingNone[size_t(k)]) {
                candidates[size_t(k)] = 0;
                continue;
            }
            const auto dictionary = pages.at(k)->pageDictionary();
            if (dictionary && qbpdf::StoredImprintReader::surelyStoresNone(*dictionary))
                candidates[size_t(k)] = 0;
        }
    };
    if (pages.size() < kParallelMinimum || qbpdf::ObjectLock::anyHeldByCurrentThread())
        lookAt(0, pages.size());
    else
        qbpdf::ParallelChunks::run(pages.size(), kPagesPerChunk, lookAt);
    return candidates;
}
}

bool QBPDFDocument::setupImprints()
{
    const auto storingNone = std::exchange(d->m_pagesStoringNoImprints, {});
    if (d->m_noRemoveImprints)
        return false;
    bool read = false;
    const auto all = pages();
    const std::vector<char> candidates = pagesWithImprintKey(all, storingNone);
    for (qsizetype k = 0; k < all.size(); ++k) {
        if (candidates[size_t(k)])
            read = all.at(k)->setupImprints() || read;
    }
    return read;
}

bool QBPDFDocument::hasImprints()
{
    const auto all = pages();
    return std::any_of(all.cbegin(), all.cend(), [](const auto &page) { return page->hasImprints(); });
}

void qbpdf::QBPDFDocumentPrivate::storeImprintsInPages()
{
    qbpdf::PageImprintWriter writer;
    for (const auto &page : q.pages())
        writer.writePage(*page);
}

void qbpdf::QBPDFDocumentPrivate::prepareDisplayCopy()
{
    const auto all = q.pages();
    if (std::none_of(all.cbegin(), all.cend(), [](const auto &page) { return !page->contentImprints().isEmpty(); }))
        return;
    const QBPDFSharedBytes old = sourceBytes();
    const QByteArray copy = qbpdf::documentSavingFunctions().displayCopyData(q.shared_from_this());
    if (copy.isEmpty())
        return;
    const auto fresh = std::make_shared<const QByteArray>(copy);
    q.setDataRepresentation(fresh);
    // The copy begins with the old bytes: what reads from them reads from the copy instead, so
    // that the old bytes are let go rather than held beside it.
    m_store->replaceSource(old, fresh);
    if (const auto trailer = m_crossReference->trailer())
        trailer->replaceSourceBytes(old, fresh);
}
