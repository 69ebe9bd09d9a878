// Link targets kept across page-list changes: the targets are read before the list changes and
// given back afterwards, so links follow their pages and lose pages that left the document.
#include "model/page/RZPDFPage.h"

#include "model/imprints/RZPDFImprint.h"
#include "platform/MainThread.h"

#include <QBPDFKit/annotations/QBPDFAnnotationLink.h>
#include <QBPDFKit/navigation/QBPDFDestination.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <algorithm>

namespace {

// The destination of a link to a page of its own file; none for anything else.
std::shared_ptr<QBPDFDestination> pageDestinationOf(const RZPDFImprint &imprint)
{
    // Each step passes null on, so an object that is not a link, or a link without a destination,
    // ends as null here.
    const auto link = std::dynamic_pointer_cast<QBPDFAnnotationLink>(imprint.pdfImprint());
    const auto destination = link ? link->destination() : nullptr;
    return destination && destination->type() == QBPDFDestinationTypePage ? destination : nullptr;
}

} // namespace

// Finds the page object by its engine page. Null when the link has no page destination, the
// document is gone, or the destination's page is not among the document's pages.
std::shared_ptr<RZPDFPage> RZPDFPage::linkTarget(const RZPDFImprint &link) const
{
    const auto destination = pageDestinationOf(link);
    const auto owner = m_document.lock();
    const auto enginePage = destination ? destination->page() : nullptr;
    if (!enginePage || !owner)
        return nullptr;
    for (const auto &page : owner->documentPages()) {
        if (page->pdfPage() == enginePage)
            return page;
    }
    return nullptr;
}

void RZPDFPage::setLinkTarget(const RZPDFImprint &link, const std::shared_ptr<RZPDFPage> &target)
{
    // A null target clears the destination's page but keeps the destination itself. Links without
    // a page destination are left alone.
    if (const auto destination = pageDestinationOf(link))
        destination->setPage(target ? target->pdfPage() : nullptr);
}

RZPDFAnnotLinksDest RZPDFPage::annotLinksDest()
{
    RZPDFAnnotLinksDest targets;
    if (!hasImprints())
        return targets;
    for (const auto &imprint : *imprints()) {
        // A page link whose target is not in the document is stored with a null target, which
        // setAnnotLinksDest() treats just like a link with no entry.
        if (pageDestinationOf(*imprint))
            targets.emplace(imprint, linkTarget(*imprint));
    }
    return targets;
}

// Runs after the page list has changed, with what annotLinksDest() read before. A saved target
// still in the list is given back; failing that, a link keeps its present page if the document
// holds it and loses it otherwise.
void RZPDFPage::setAnnotLinksDest(const RZPDFAnnotLinksDest &saved)
{
    FOLVEX_ASSERT_MAIN_THREAD();
    if (!hasImprints())
        return;
    const auto owner = m_document.lock();
    // With the document gone the list is empty, so every page link that still has a page is
    // cleared below.
    const auto pages = owner ? owner->documentPages() : QList<std::shared_ptr<RZPDFPage>>();
    const auto inDocument = [&pages](const std::shared_ptr<QBPDFPage> &enginePage) {
        return std::any_of(pages.cbegin(), pages.cend(), [&](const auto &page) { return page->pdfPage() == enginePage; });
    };
    for (const auto &imprint : *imprints()) {
        const auto destination = pageDestinationOf(*imprint);
        if (!destination)
            continue;
        const auto found = saved.find(imprint);
        const auto savedTarget = found != saved.end() ? found->second : nullptr;
        if (savedTarget && pages.contains(savedTarget)) {
            // The page object may have got another engine page since the targets were read, so the
            // engine pages are compared and the link is written only when they differ.
            if (destination->page() != savedTarget->pdfPage())
                setLinkTarget(*imprint, savedTarget);
        } else if (destination->page() && !inDocument(destination->page())) {
            // Left alone, the link would go on pointing at a page that is no longer in the
            // document.
            setLinkTarget(*imprint, nullptr);
        }
    }
}
