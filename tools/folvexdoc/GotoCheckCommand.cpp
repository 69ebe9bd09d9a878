/*
 * Runs typed text through the page number formatter, built with the page count of the opened
 * document, and prints the number it yields or that the text was refused.
 */
#include "DocCommand.h"
#include "OpenedDocument.h"

#include "model/document/RZPDFDocument.h"
#include "model/view/GotoPageNumberFormatter.h"

namespace {

// What the Go to Page sheet makes of the typed text, with the document's page count.
int runGotoCheck(QStringList arguments, const OpenAnswers &answers)
{
    const QString input = DocArgs::takeOption(arguments, QStringLiteral("--input"));
    DocArgs::expectPositional(arguments, 1);
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    const GotoPageNumberFormatter formatter(opened.document->pageCount());
    const std::optional<qint64> number = formatter.pageNumberFor(input);
    // A refusal is an answer, not an error: the command returns 0 in both cases.
    writeLine(number ? QStringLiteral("accepted %1").arg(*number) : QStringLiteral("refused"));
    return 0;
}

const DocCommand gotoCheckCommand("goto-check", "goto-check FILE --input TEXT",
                                  "whether the Go to Page sheet accepts TEXT: accepted N or refused", runGotoCheck);

} // namespace
