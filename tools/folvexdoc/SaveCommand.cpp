#include "DocCommand.h"
#include "OpenedDocument.h"

namespace {

int runSave(QStringList arguments, const OpenAnswers &answers)
{
    const QString out = DocArgs::takeOption(arguments, QStringLiteral("-o"));
    DocArgs::expectPositional(arguments, 1);
    if (out.isEmpty())
        throw DocUsageError{QStringLiteral("save needs -o OUT")};
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    saveDocument(*opened.document, out);
    return 0;
}

const DocCommand saveCommand("save", "save FILE -o OUT", "the document's updated data, written to OUT", runSave);

} // namespace
