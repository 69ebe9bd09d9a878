#pragma once

#include <QtGlobal>
#include <optional>

class QBPDFDestination;
class RZPDFDocument;
class RZPDFPage;

// Where a destination of this document leads: its page, and the height of that page the view
// brings to its top. Main thread.
namespace DestinationPlace {

// The page of this document a destination shows; -1 for another file's page (a remote
// destination never indexes this document), no page or a page not in the document.
qint64 pageIndex(const QBPDFDestination &destination, const RZPDFDocument &document);
// Where a destination puts the top of the view on its page, in the page's space as shown
// (from its lower-left corner, y up): the top of an XYZ, FitH, FitR or FitBH view; none for
// the other fits, which keep the page's own placement, and for a top left null.
std::optional<double> top(const QBPDFDestination &destination, const RZPDFPage &page);

} // namespace DestinationPlace
