/*
 * Gathers the outline items that lead to a page and later redirects such items, with their
 * subtrees, to another page and document. Both steps are offered through the PageOutlineFunctions
 * table, filled during static initialization.
 */
#include "page/PageOutlines.h"

#include <QBPDFKit/navigation/QBPDFDestination.h>
#include <QBPDFKit/navigation/QBPDFOutline.h>

namespace qbpdf {

QList<std::shared_ptr<QBPDFOutline>> outlineItemsPointingToPage(const std::shared_ptr<QBPDFOutline> &outline,
                                                                const std::shared_ptr<QBPDFPage> &page, bool copies)
{
    if (!outline)
        return {};
    return copies ? outline->copyAllOutlineItemsPointingToPage(page) : outline->collectAllOutlineItemsPointingToPage(page);
}

void pointOutlineItemsAtPage(const QList<std::shared_ptr<QBPDFOutline>> &items, const std::shared_ptr<QBPDFPage> &page,
                             const std::shared_ptr<QBPDFDocument> &document)
{
    for (const auto &saved : items) {
        // Items below a saved one that lead elsewhere keep their own page.
        const auto savedDestination = saved->destination();
        // Read before the walk, because redirecting the saved item changes its destination, and
        // the items below it are compared with the page it had before.
        const auto savedPage = savedDestination ? savedDestination->page() : nullptr;
        saved->processOutlinesWithBlock([&](const std::shared_ptr<QBPDFOutline> &item) {
            const auto destination = item->destination();
            // The saved item is redirected whatever its page. If it led to page A, an item below
            // it that also led to A follows, and one that led to B stays.
            if (destination && (item == saved || destination->page() == savedPage))
                destination->replaceToLocalPage(page);
            // Applies to every item visited, including those without a destination or with an
            // unchanged one.
            item->setDocument(document);
        });
    }
}

}

namespace {
[[maybe_unused]] const bool g_installed = [] {
    auto &functions = qbpdf::Installed<qbpdf::PageOutlineFunctions>::toInstall();
    functions.outlineItemsPointingToPage = &qbpdf::outlineItemsPointingToPage;
    functions.pointOutlineItemsAtPage = &qbpdf::pointOutlineItemsAtPage;
    return true;
}();
}
