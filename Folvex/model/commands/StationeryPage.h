#pragma once

#include <QList>
#include <QSizeF>
#include <QString>
#include <memory>

struct PaperType;
class RZPDFDocument;
class RZPDFPage;

// New pages from stationery: a page of a paper type for a document, a new document of one
// such page, and pages inserted into a document as one undoable step. Main thread.
namespace StationeryPage {

inline const QString insertPageActionName = QStringLiteral("Insert Page");

// The size of a new page beside the page at `neighbour`: that page's paper, upright or turned
// as `landscape` says; without such a page, the document's size for new pages, turned when
// `landscape`.
QSizeF pageSizeFor(const RZPDFDocument &document, bool landscape, qint64 neighbour = -1);
// A page of the paper at `size` for `document`, made from the paper's one-page PDF, whose
// engine document the document keeps; none when that PDF cannot be read.
std::shared_ptr<RZPDFPage> pageFrom(RZPDFDocument &document, const PaperType &paper, QSizeF size);
// A new untitled document whose only page is the paper at `size`; none when it cannot be made.
std::shared_ptr<RZPDFDocument> newDocument(const PaperType &paper, QSizeF size);
// Inserts `pages` after the page at `after` (-1: at the front), as one undo step named
// `actionName`; the documents they came from stay alive with the document. False, with
// nothing changed, when the document's permissions do not allow changing its pages.
bool insertPagesAfter(RZPDFDocument &document, const QList<std::shared_ptr<RZPDFPage>> &pages, qint64 after,
                      const QString &actionName = insertPageActionName);

} // namespace StationeryPage
