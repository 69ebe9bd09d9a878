/*
 * Swaps a document's page array and registers the step that swaps it back. That step calls
 * setPages again, so each undo registers its own opposite and redo needs no separate code.
 */
#include "model/view/PageArrayChange.h"

#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "model/pages/RZPageSelection.h"

#include <QSet>

void PageArrayChange::setPages(RZPDFDocument &document, const Pages &pages, const Selection &selection,
                               const std::shared_ptr<View> &view)
{
    // The old array and selection must be read before the install replaces them.
    const Pages before = document.pages();
    const Selection keptSelection = view && view->pageSelection ? view->pageSelection() : nullptr;
    setPagesNoUndo(document, pages, selection, view);
    registerUndo(document, before, keptSelection, view);
}

void PageArrayChange::registerUndo(RZPDFDocument &document, const Pages &before, const Selection &keptSelection,
                                   const std::shared_ptr<View> &view)
{
    // Copied after the install: the engine parks the outline items of leaving pages on them,
    // and the copies carry those items back when they return.
    const Pages recorded = recordedPages(before, document.pages());
    document.setDocumentEdited(true);
    // The document is captured weakly, so a step held by its undo manager does not keep it alive;
    // once it is gone the step does nothing.
    document.undoManager().registerUndo([document = document.weak_from_this(), recorded, keptSelection,
                                         view = std::weak_ptr<View>(view)] {
        if (const auto strong = document.lock())
            setPages(*strong, recorded, keptSelection, view.lock());
    });
}

void PageArrayChange::setPagesNoUndo(RZPDFDocument &document, const Pages &pages, const Selection &selection,
                                     const std::shared_ptr<View> &view)
{
    document.setPages(pages, std::nullopt);
    if (view && view->showSelection)
        view->showSelection(selection);
}

// Pages are compared by object identity, not content. With A, B, C before and A, C after, the
// result is A, a copy of B, then C, in the old order.
PageArrayChange::Pages PageArrayChange::recordedPages(const Pages &before, const Pages &after)
{
    const QSet<RZPDFPage *> staying = [&after] {
        QSet<RZPDFPage *> pages;
        for (const auto &page : after)
            pages.insert(page.get());
        return pages;
    }();
    Pages recorded;
    recorded.reserve(before.size());
    for (const auto &page : before)
        recorded.append(staying.contains(page.get()) ? page : page->copy());
    return recorded;
}
