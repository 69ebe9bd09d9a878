#include "model/links/DestinationPlace.h"

#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"

#include <QBPDFKit/navigation/QBPDFDestination.h>
#include <QBPDFKit/objects/QBPDFObjectNull.h>
#include <QBPDFKit/page/QBPDFPage.h>

namespace DestinationPlace {

qint64 pageIndex(const QBPDFDestination &destination, const RZPDFDocument &document)
{
    const auto page = destination.type() == QBPDFDestinationTypePage ? destination.page() : nullptr;
    if (!page || page->document() != document.pdfDocument())
        return -1;
    const qint64 index = page->pageNumber();
    return index >= 0 && index < document.pageCount() ? index : -1;
}

std::optional<double> top(const QBPDFDestination &destination, const RZPDFPage &page)
{
    switch (destination.fit()) {
    case QBPDFFitModeXYZ:
    case QBPDFFitModeFitH:
    case QBPDFFitModeFitBH:
        // A null top keeps the view where it is on the page.
        if (!destination.topObj() || std::dynamic_pointer_cast<QBPDFObjectNull>(destination.topObj()))
            return std::nullopt;
        break;
    case QBPDFFitModeFitR:
        break;
    default:
        return std::nullopt;
    }
    // User space onto the page as shown: from the visible box's corner, turned as displayed.
    const QPointF origin = page.pageOriginOffset();
    const QPointF point(destination.left() - origin.x(), destination.top() - origin.y());
    const auto turn = page.pageTransform();
    return turn ? turn->map(point).y() : point.y();
}

} // namespace DestinationPlace
