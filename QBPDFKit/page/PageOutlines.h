#pragma once

#include "support/Installed.h"

#include <QList>
#include <memory>

class QBPDFDocument;
class QBPDFOutline;
class QBPDFPage;

namespace qbpdf {

// The page's side of outline items. Outline items sit in the navigation layer, above the page,
// which installs these functions when the library loads.

struct PageOutlineFunctions
{
    // The items below `outline` that lead to `page`: copies when `copies`, else the items.
    QList<std::shared_ptr<QBPDFOutline>> (*outlineItemsPointingToPage)(const std::shared_ptr<QBPDFOutline> &outline,
                                                                       const std::shared_ptr<QBPDFPage> &page,
                                                                       bool copies);
    // Points each item and every item below it at `page` and hands them to `document`.
    void (*pointOutlineItemsAtPage)(const QList<std::shared_ptr<QBPDFOutline>> &items,
                                    const std::shared_ptr<QBPDFPage> &page,
                                    const std::shared_ptr<QBPDFDocument> &document);
};
inline const PageOutlineFunctions &pageOutlineFunctions()
{
    return Installed<PageOutlineFunctions>::functions();
}

}
