/*
 * Turns one page by a multiple of 90 degrees and saves the document under the output name. The
 * angle is checked before the document is opened and the page number after, as that needs the page
 * count.
 */
#include "DocCommand.h"
#include "OpenedDocument.h"

#include "model/commands/PageCommands.h"
#include "model/document/RZPDFDocument.h"

namespace {

// Turns page N counter-clockwise by DEG (a multiple of 90) with its objects, then saves.
int runRotate(QStringList arguments, const OpenAnswers &answers)
{
    const qsizetype pageNumber = DocArgs::takePageNumber(arguments);
    const QString by = DocArgs::takeOption(arguments, QStringLiteral("--by"));
    const QString out = DocArgs::takeOption(arguments, QStringLiteral("-o"));
    DocArgs::expectPositional(arguments, 1);
    bool numeric = false;
    const qint64 degrees = by.toLongLong(&numeric);
    // A missing --by is empty text and fails as not numeric. Negative angles pass, since -90 % 90
    // is 0 as well.
    if (pageNumber == 0 || out.isEmpty() || !numeric || degrees % 90 != 0)
        throw DocUsageError{QStringLiteral("rotate needs --page N, --by a multiple of 90 and -o OUT")};
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    if (pageNumber > opened.document->pageCount())
        throw DocFailure{QStringLiteral("page %1 does not exist").arg(pageNumber)};
    // A whole number of turns in 0 ..< 360, turned as the page menu turns it.
    const qint64 turn = ((degrees % 360) + 360) % 360;
    // -90 becomes 270, 450 becomes 90 and 720 becomes 0. A turn of 0 skips the rotation, but the
    // document is still saved as OUT.
    if (turn != 0) {
        if (const auto refusal = PageCommands::rotatePages(*opened.document, {pageNumber - 1}, turn))
            throw DocFailure{*refusal};
    }
    saveDocument(*opened.document, out);
    return 0;
}

const DocCommand rotateCommand("rotate", "rotate FILE --page N --by DEG -o OUT",
                               "turns a page counter-clockwise with its objects, then saves", runRotate,
                               DocCommand::Needs::Gui);

} // namespace
