#include "DocCommand.h"
#include "OpenedDocument.h"

#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"

namespace {

// An image or a text document opened as a new PDF document and written to OUT: the page count,
// then one line per page with its number from 1 and its size.
int runImport(QStringList arguments, const OpenAnswers &answers)
{
    const QString out = DocArgs::takeOption(arguments, QStringLiteral("-o"));
    DocArgs::expectPositional(arguments, 1);
    if (out.isEmpty())
        throw DocUsageError{QStringLiteral("import needs -o OUT")};
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    saveDocument(*opened.document, out);
    const auto pages = opened.document->pages();
    writeLine(QStringLiteral("pages %1").arg(pages.size()));
    qsizetype number = 0;
    for (const auto &page : pages) {
        const QRectF bounds = page->bounds();
        writeLine(QStringLiteral("%1 %2 %3").arg(++number).arg(twoDecimals(bounds.width()), twoDecimals(bounds.height())));
    }
    return 0;
}

const DocCommand importCommand("import", "import IMAGE|DOC -o OUT.pdf",
                               "an image or text document as a new PDF, written to OUT", runImport);

} // namespace
