#pragma once

#include "model/commands/PageListCommands.h"

#include <QRectF>
#include <memory>

class RZPDFDocument;
class RZPDFPage;

// Whole pages added from the page view (pasted or dropped pages, pictures and PDFs that become
// pages, blank pages): they go after the page shown first (after the pair shown in facing
// view), their form fields get names the document does not use yet, and the page array is
// replaced in one undo step whose selection is the last inserted page. Widget-free. Main thread.
class PageInsertion
{
public:
    using Pages = PageListCommands::Pages;
    using Outcome = PageListCommands::Outcome;

    // Where pages inserted while page `shown` (from 0) is shown first go: after it in single
    // view, after its pair in facing view (an odd index starts a pair), never past the end.
    static qint64 insertionIndex(qint64 shown, bool facing, qint64 pageCount);
    static Outcome insertPages(RZPDFDocument &document, const Pages &pages, qint64 shown, bool facing,
                               const PageListCommands::View &view = nullptr,
                               const QString &actionName = PageListCommands::insertActionName);
    // A blank page as large as `like` without its turn and turned the same; the document's
    // size for new pages without one. None when it cannot be made.
    static std::shared_ptr<RZPDFPage> blankPage(RZPDFDocument &document, const std::shared_ptr<RZPDFPage> &like);
    // Insert Blank Page: a blank page like the page shown, inserted as above.
    static Outcome insertBlankPage(RZPDFDocument &document, qint64 shown, bool facing,
                                   const PageListCommands::View &view = nullptr);
};
