/*
 * Lists what the chosen pages of a document consist of, one line per object. The options are taken
 * out before the positional count is checked, the document is opened, and its pages are then
 * walked in ascending order. The object index starts again at 1 on each page, so a line is
 * identified by page and index together.
 */
#include "DocCommand.h"
#include "OpenedDocument.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"

namespace {

void listObjects(qsizetype pageNumber, RZPDFPage &page, bool withImages)
{
    // Comes before imprints() is read, so that the listing reflects whatever this step does to the
    // page.
    if (withImages)
        page.processEmbeddedImages();
    qsizetype index = 0;
    for (const auto &imprint : *page.imprints()) {
        const QRectF box = imprint->geometry().bounds();
        writeLine(QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                      .arg(pageNumber)
                      .arg(++index)
                      .arg(imprint->className(), twoDecimals(box.left()), twoDecimals(box.top()),
                           twoDecimals(box.right()), twoDecimals(box.bottom())));
    }
}

// One line per page object: page and index from 1, class, box corners in page space.
int runObjects(QStringList arguments, const OpenAnswers &answers)
{
    const qsizetype pageNumber = DocArgs::takePageNumber(arguments);
    const bool withImages = DocArgs::takeFlag(arguments, QStringLiteral("--images"));
    DocArgs::expectPositional(arguments, 1);
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    for (const auto &[number, page] : chosenPages(*opened.document, pageNumber))
        listObjects(number, *page, withImages);
    return 0;
}

const DocCommand objectsCommand("objects", "objects FILE [--page N] [--images]", "the page objects of the pages",
                                runObjects);

} // namespace
