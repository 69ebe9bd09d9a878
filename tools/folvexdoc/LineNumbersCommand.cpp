/*
 * Adds line numbers to one page of a document, set in Helvetica, and writes the document to the
 * path given with -o. The page is made ready for selection, its baselines are read, and the
 * numbers are inserted for them. A step that throws ends the command before anything is saved.
 */
#include "DocCommand.h"
#include "OpenedDocument.h"

#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"

#include <QBPDFKit/page/QBPDFPage.h>

#include <QFont>

namespace {

// Numbers every text line of a page, then saves to OUT.
int runLineNumbers(QStringList arguments, const OpenAnswers &answers)
{
    const QString out = DocArgs::takeOption(arguments, QStringLiteral("-o"));
    const qsizetype pageNumber = DocArgs::takePageNumber(arguments);
    DocArgs::expectPositional(arguments, 1);
    if (out.isEmpty() || pageNumber == 0)
        throw DocUsageError{QStringLiteral("line-numbers needs --page N and -o OUT")};
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    // Page numbers count from 1 and pageAtIndex from 0, so page 3 is index 2. This test keeps the
    // index below the page count.
    if (pageNumber > opened.document->pageCount())
        throw DocFailure{QStringLiteral("The document has no page %1.").arg(pageNumber)};
    const auto page = opened.document->pageAtIndex(pageNumber - 1);
    // Runs first, so that the baselines are read from a page already prepared for selection.
    page->pdfPage()->prepareForSelection();
    if (!page->insertLineNumbersForBaselines(page->pdfPage()->baselines(), QFont(QStringLiteral("Helvetica"))))
        throw DocFailure{QStringLiteral("Page %1 has no text lines with room for numbers.").arg(pageNumber)};
    saveDocument(*opened.document, out);
    return 0;
}

const DocCommand lineNumbersCommand("line-numbers", "line-numbers FILE --page N -o OUT",
                                    "numbers every text line of the page, saved to OUT", runLineNumbers,
                                    DocCommand::Needs::Gui);

} // namespace
