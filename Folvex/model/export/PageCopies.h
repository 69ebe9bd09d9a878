#pragma once

#include <QList>
#include <QRectF>
#include <memory>
#include <optional>

class QBPDFImprint;
class RZPDFDocument;
class RZPDFImprint;
class RZPDFPage;

// Copies of pages as the pages of a new document: the page content as it was last read or
// saved, cropped to a rectangle when one is given, and the page objects of the source pages
// (unsaved ones too) copied as objects that stay editable. Content images belong to the
// content; links to pages of the source document, and pop-ups (which belong to their notes),
// are not copied. The source document is not changed. Main thread.
namespace PageCopies {

// A new document holding copies of `pages` of `source`, in the order given; `rect` (page
// space of each page) crops them, and the copied objects move by minus its origin. None when
// the source's bytes cannot be read again (`error` says why).
std::shared_ptr<RZPDFDocument> documentCopyWithPages(RZPDFDocument &source, const QList<std::shared_ptr<RZPDFPage>> &pages,
                                                     const std::optional<QRectF> &rect = std::nullopt,
                                                     QString *error = nullptr);

// Whether an object is copied with its page.
bool isCopiedWithPage(const RZPDFImprint &imprint);
// Copies of the engine objects of the page's objects that are copied with it, in list order.
QList<std::shared_ptr<QBPDFImprint>> copiedObjects(RZPDFPage &page);

} // namespace PageCopies
