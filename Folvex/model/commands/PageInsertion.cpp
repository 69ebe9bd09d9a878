/*
 * Turns the page on show into an insertion index and passes the pages to
 * PageListCommands::insertPages, which changes the document and records the undo step.
 * insertBlankPage first makes its page with blankPage, modelled on the page on show, then takes
 * the same path as ready-made pages. Nothing is kept between calls, and a refusal travels back in
 * the outcome.
 */
#include "model/commands/PageInsertion.h"

#include "model/commands/StationeryPage.h"
#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "model/stationery/PaperType.h"

#include <QCoreApplication>

#include <algorithm>

qint64 PageInsertion::insertionIndex(qint64 shown, bool facing, qint64 pageCount)
{
    const qint64 first = std::max<qint64>(shown, 0);
    // In facing view page 0 stands alone and the pairs are 1-2, 3-4 and so on, so shown 1 and
    // shown 2 both give 3. In a document of 2 pages the 3 is cut back to 2, the end.
    const qint64 index = facing && first % 2 == 1 ? first + 2 : first + 1;
    return std::min(index, std::max<qint64>(pageCount, 0));
}

PageInsertion::Outcome PageInsertion::insertPages(RZPDFDocument &document, const Pages &pages, qint64 shown,
                                                  bool facing, const PageListCommands::View &view,
                                                  const QString &actionName)
{
    const qint64 index = insertionIndex(shown, facing, document.pageCount());
    // The callee wants the page before the gap, so index 0 of an empty document becomes gap -1.
    Outcome outcome = PageListCommands::insertPages(document, pages, index - 1, view, actionName);
    if (outcome)
        outcome.selection = PageListCommands::selectionOf(index + pages.size() - 1, 1);
    return outcome;
}

std::shared_ptr<RZPDFPage> PageInsertion::blankPage(RZPDFDocument &document, const std::shared_ptr<RZPDFPage> &like)
{
    // The size is taken without the rotation because the rotation is set separately below;
    // otherwise a quarter turn would count twice.
    const QSizeF size = like ? like->boundsWithoutRotation().size() : document.defaultPageSizeForCreation().size();
    auto page = StationeryPage::pageFrom(document, PaperType(), size);
    if (!page)
        return nullptr;
    const quint64 rotation = like ? like->rotationAngle() : quint64(document.defaultPageRotationWhenNone());
    if (rotation != 0)
        page->setRotationAngle(rotation);
    return page;
}

PageInsertion::Outcome PageInsertion::insertBlankPage(RZPDFDocument &document, qint64 shown, bool facing,
                                                      const PageListCommands::View &view)
{
    // Checked before insertPages checks it again, so that no page is made for a document that
    // refuses insertion.
    if (!document.permissions().canAssembleDocument()) {
        Outcome refused;
        refused.refusal = PageListCommands::assemblyRefusal();
        return refused;
    }
    const bool hasPage = shown >= 0 && shown < document.pageCount();
    const auto page = blankPage(document, hasPage ? document.pageAtIndex(shown) : nullptr);
    if (!page) {
        Outcome failed;
        failed.refusal = QCoreApplication::translate("PageInsertion", "The blank page could not be made.");
        return failed;
    }
    return insertPages(document, {page}, shown, facing, view, StationeryPage::insertPageActionName);
}
