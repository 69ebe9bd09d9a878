#include "DocCommand.h"
#include "ImprintCommandSupport.h"
#include "OpenedDocument.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"

namespace {

void listImprints(qsizetype pageNumber, RZPDFPage &page)
{
    qsizetype index = 0;
    page.processEmbeddedImages();
    for (const auto &imprint : *page.imprints())
        writeLine(ImprintArgs::imprintLine(pageNumber, ++index, *imprint));
}

// One line per page object, tab-separated: page and index from 1 in drawing order, class,
// drawn bounds in imprint space, turn, lock and colour.
int runImprints(QStringList arguments, const OpenAnswers &answers)
{
    const qsizetype pageNumber = DocArgs::takePageNumber(arguments);
    DocArgs::expectPositional(arguments, 1);
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    for (const auto &[number, page] : chosenPages(*opened.document, pageNumber))
        listImprints(number, *page);
    return 0;
}

const DocCommand imprintsCommand("imprints", "imprints FILE [--page N]",
                                 "the page objects with their drawn bounds, turn, lock and colour", runImprints);

} // namespace
