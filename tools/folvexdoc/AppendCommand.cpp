/*
 * Joins two documents by adding new page objects, made from the second one's pages, to the first
 * and saving that to the -o path.
 */
#include "DocCommand.h"
#include "OpenedDocument.h"

#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"

namespace {

// Appends the pages of OTHER to FILE under one outline item, then saves to OUT.
int runAppend(QStringList arguments, const OpenAnswers &answers)
{
    const QString out = DocArgs::takeOption(arguments, QStringLiteral("-o"));
    // Asked before takeOption removes the option, so that an empty title can be told from none:
    // with --title the string is passed on even if empty, without it nullopt is.
    const bool titled = arguments.contains(QStringLiteral("--title"));
    const QString title = DocArgs::takeOption(arguments, QStringLiteral("--title"));
    DocArgs::expectPositional(arguments, 2);
    if (out.isEmpty())
        throw DocUsageError{QStringLiteral("append needs -o OUT")};
    const OpenedDocument target = openDocument(arguments.at(0), answers);
    const OpenedDocument source = openDocument(arguments.at(1), answers);
    QList<std::shared_ptr<RZPDFPage>> pages;
    // The new page shares the source's engine page but is created for the target document.
    for (const auto &page : source.document->pages())
        pages.append(RZPDFPage::pageWith(page->pdfPage(), target.document));
    target.document->addPages(pages, titled ? std::optional(title) : std::nullopt);
    saveDocument(*target.document, out);
    return 0;
}

const DocCommand appendCommand("append", "append FILE OTHER [--title T] -o OUT",
                               "FILE with the pages of OTHER appended, saved to OUT", runAppend);

} // namespace
