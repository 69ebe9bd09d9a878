#include "DocCommand.h"
#include "OpenedDocument.h"

#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"

namespace {

// One line per page: its number from 1, the size of its bounds and its rotation.
int runPages(QStringList arguments, const OpenAnswers &answers)
{
    DocArgs::expectPositional(arguments, 1);
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    qsizetype number = 0;
    for (const auto &page : opened.document->pages()) {
        const QRectF bounds = page->bounds();
        writeLine(QStringLiteral("%1 %2 %3 %4")
                      .arg(++number)
                      .arg(twoDecimals(bounds.width()), twoDecimals(bounds.height()))
                      .arg(page->rotationAngle()));
    }
    return 0;
}

const DocCommand pagesCommand("pages", "pages FILE", "page sizes and rotations", runPages);

} // namespace
