#pragma once

#include "support/Installed.h"

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QList>
#include <memory>
#include <optional>

class QBPDFDocument;
class QBPDFOutline;
class QBPDFPage;

namespace qbpdf {

// The document's side of its outline. Outline items sit in the navigation layer, above the
// document, which installs these functions when the library loads.

struct DocumentOutlineFunctions
{
    // An invisible root item: empty title, no flags, black, no destination, no children.
    std::shared_ptr<QBPDFOutline> (*makeOutlineRoot)();
    // Reads the catalog's "Outlines" into a new root and hands it (and the bookmarks item found)
    // to the document.
    void (*readDocumentOutline)(const std::shared_ptr<QBPDFDocument> &document);
    // Reads the items from `first` along "Next" into `parent`.
    void (*readOutlineLevel)(const std::shared_ptr<QBPDFDocument> &document, const QBPDFObjectPtr &first,
                             const std::shared_ptr<QBPDFOutline> &parent, bool isBookmark, qint64 level);
    // The children of the bookmarks item; none without one.
    std::optional<QList<std::shared_ptr<QBPDFOutline>>> (*bookmarksUnder)(
        const std::shared_ptr<QBPDFOutline> &bookmarksItem);
    // A new bookmarks item put first among the children of `root`.
    std::shared_ptr<QBPDFOutline> (*addBookmarksItem)(const std::shared_ptr<QBPDFOutline> &root);

    // Points the saved items of each added page that are still in the outline below `root` at
    // that page, and clears the pages' saved items.
    void (*reconnectSavedOutlineItems)(const std::shared_ptr<QBPDFOutline> &root,
                                       const QList<std::shared_ptr<QBPDFPage>> &added);
    // Takes the items below `item` that lead to one of `pages` out of the outline and parks each
    // on its page (with its children that lead elsewhere).
    void (*parkOutlineEntriesOfPages)(const QList<std::shared_ptr<QBPDFPage>> &pages,
                                      const std::shared_ptr<QBPDFOutline> &item);
    // Puts the parked items of each page back into the document's outline, before the first item
    // that leads to a later page, else at the end of the top level.
    void (*restoreOutlineEntriesOfPages)(const std::shared_ptr<QBPDFDocument> &document,
                                         const QList<std::shared_ptr<QBPDFPage>> &pages);
};
inline const DocumentOutlineFunctions &documentOutlineFunctions()
{
    return Installed<DocumentOutlineFunctions>::functions();
}

}
