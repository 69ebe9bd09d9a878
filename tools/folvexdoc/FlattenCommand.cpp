#include "DocCommand.h"
#include "ExportArgs.h"
#include "OpenedDocument.h"

#include "model/document/RZPDFDocument.h"
#include "model/export/FlattenedCopy.h"

namespace {

constexpr const char *usage = "flatten FILE -o OUT";

// Every page drawn with its page objects into a plain PDF; prints "pages N".
int runFlatten(QStringList arguments, const OpenAnswers &answers)
{
    const QString output = ExportArgs::takeOutput(arguments, usage);
    DocArgs::expectPositional(arguments, 1);
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    // Page by page, as the window's export runs it.
    FlattenedCopy flat(*opened.document);
    while (flat.isValid() && !flat.atEnd() && flat.flattenNextPage()) {
    }
    DocumentAlert error;
    if (!flat.write(output, &error))
        throw DocFailure{error.oneLine()};
    writeLine(QStringLiteral("pages %1").arg(opened.document->pageCount()));
    return 0;
}

const DocCommand flattenCommand("flatten", usage, "a plain PDF of the pages drawn with their page objects", runFlatten,
                                DocCommand::Needs::Gui);

} // namespace
