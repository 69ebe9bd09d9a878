/*
 * Both entry points reduce to numberPages, which visits the given pages in order and asks a
 * callback for the baselines to number on each. The selection entry maps a character range onto
 * the pages, the rectangle entry asks for lines geometrically. The page itself inserts the column,
 * and the result counts pages that took one, not lines.
 */
#include "model/commands/LineNumbering.h"

#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"

#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/support/UndoManager.h>
#include <QBPDFKit/text/QBPDFBaseline.h>

#include <algorithm>
#include <functional>

namespace {

using Baselines = QList<std::shared_ptr<QBPDFBaseline>>;

// Numbers the lines each page gives, as one undo step named after the command.
qsizetype numberPages(RZPDFDocument &document, const QList<qsizetype> &pages, const QFont &font,
                      const std::function<Baselines(qsizetype index, RZPDFPage &, QBPDFPage &)> &linesOf)
{
    qbpdf::UndoManager &undo = document.undoManager();
    undo.beginUndoGrouping();
    qsizetype numbered = 0;
    for (const qsizetype index : pages) {
        // An index outside the document gives a null page, which is skipped like a page without a
        // PDF page behind it; the other pages are still numbered.
        const auto page = index >= 0 && index < document.pageCount() ? document.pageAtIndex(index) : nullptr;
        const auto pdfPage = page ? page->pdfPage() : nullptr;
        if (!pdfPage)
            continue;
        pdfPage->prepareForSelection();
        const Baselines lines = linesOf(index, *page, *pdfPage);
        // A page counts only when it has lines and the insertion succeeded.
        if (!lines.isEmpty() && page->insertLineNumbersForBaselines(lines, font))
            ++numbered;
    }
    undo.endUndoGrouping();
    // The name is given only when some page took numbers, so a run that changed nothing is not
    // named.
    if (numbered > 0)
        undo.setActionName(LineNumbering::actionName);
    return numbered;
}

} // namespace

qsizetype LineNumbering::numberSelectedText(RZPDFDocument &document, const TextSelection::Stream &selection,
                                            const QFont &font)
{
    // A selection on one page may leave its end page unset.
    const qsizetype endPage = selection.endPage < 0 ? selection.startPage : selection.endPage;
    // Needs a start page and a start character, and refuses a backward page range before any undo
    // group is opened.
    if (selection.startPage < 0 || selection.startChar < 0 || endPage < selection.startPage)
        return 0;
    QList<qsizetype> pages;
    for (qsizetype index = selection.startPage; index <= endPage; ++index)
        pages.append(index);
    return numberPages(document, pages, font, [&selection, endPage](qsizetype index, RZPDFPage &, QBPDFPage &pdfPage) {
        const qsizetype last = pdfPage.pageString().length() - 1;
        if (last < 0)
            return Baselines();
        // The first page starts at the selection's start, the last ends at its end, and pages
        // between are taken whole. From page 2, character 30, to page 4, character 12: page 2
        // gives 30 to its last character, page 3 all, page 4 0 to 12. A negative end character
        // means the end of the page, and positions past the text are held to its last character.
        const qsizetype from = index == selection.startPage ? selection.startChar : 0;
        const qsizetype to = index == endPage && selection.endChar >= 0 ? selection.endChar : last;
        return pdfPage.baselinesFromCharPosition(std::min(from, last), std::min(to, last)).value_or(Baselines());
    });
}

qsizetype LineNumbering::numberLinesWithin(RZPDFDocument &document, const QList<qsizetype> &pages, const QRectF &rect,
                                           const QFont &font)
{
    if (rect.isEmpty())
        return 0;
    return numberPages(document, pages, font, [&rect](qsizetype, RZPDFPage &page, QBPDFPage &pdfPage) {
        // The page's lines lie in the space of its unclipped media box.
        return pdfPage.baselinesWithinRects({rect.translated(page.croppedMediaBox().topLeft())});
    });
}
