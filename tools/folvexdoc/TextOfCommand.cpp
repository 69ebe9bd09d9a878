/*
 * Looks up one object by page and index, requires it to be a text box, and prints what it stores
 * as two lines, "text" and "alpha". The first goes through the rich text codec, the second comes
 * from the box's text storage. The document is not changed.
 */
#include "DocCommand.h"
#include "ImprintCommandSupport.h"
#include "OpenedDocument.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/text/RZPDFTextImprint.h"
#include "model/page/RZPDFPage.h"
#include "model/richtext/RZRichTextCodec.h"
#include "model/richtext/RZTextStorageHelpers.h"

#include <QTextDocument>

namespace {

// The text a text box stores ("textData") and its alpha-run string.
int runTextOf(QStringList arguments, const OpenAnswers &answers)
{
    const qsizetype pageNumber = DocArgs::takePageNumber(arguments);
    const auto index = ImprintArgs::takeNumber(arguments, QStringLiteral("--index"));
    DocArgs::expectPositional(arguments, 1);
    // A page number of 0 stands for a missing --page. The index is optional instead, so an index
    // of 0 passes this check and is left to the lookup below.
    if (pageNumber == 0 || !index)
        throw DocUsageError{QStringLiteral("text-of needs --page N and --index I")};
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    const auto page = ImprintArgs::page(*opened.document, pageNumber);
    const auto text = std::dynamic_pointer_cast<RZPDFTextImprint>(ImprintArgs::imprint(*page, qsizetype(*index)));
    // The cast gives null for an object of another kind.
    if (!text)
        throw DocFailure{QStringLiteral("Object %1 is not a text box.").arg(qsizetype(*index))};
    const auto stored = RZRichTextCodec::read(text->textData());
    // If the codec cannot read the stored data, the line is still printed with nothing after "text
    // ", so a script can count on two lines.
    writeLine(QStringLiteral("text ") + (stored ? stored->toPlainText() : QString()));
    writeLine(QStringLiteral("alpha ") + RZTextStorageHelpers::alphaString(text->textStorage()));
    return 0;
}

const DocCommand textOfCommand("text-of", "text-of FILE --page N --index I",
                               "prints the text a text box stores", runTextOf, DocCommand::Needs::Gui);

} // namespace
