#include "ToolCommand.h"
#include "ToolDocument.h"

#include <QBPDFKit/document/QBPDFDocument.h>

namespace {


// Whether the document was opened with its owner password, then the permissions stored for users.
int runPerms(const QStringList &arguments)
{
    ToolArgs::expectPositional(arguments, 1);
    const auto document = openedDocument(arguments.first());
    const QBPDFDocument &security = *document;
    const auto line = [](const char *key, bool value) {
        writeLine(QStringLiteral("%1: %2").arg(QLatin1String(key), value ? u"yes" : u"no"));
    };
    line("owner", security.isOwner());
    line("print", security.canUserPrint());
    line("modify", security.canUserModify());
    line("extract", security.canUserCopy());
    line("annotate", security.canUserModifyAnnotations());
    line("fill-forms", security.canUserFillForm());
    line("extract-accessibility", security.canUserExtract());
    line("assemble", security.canUserAssembleDocument());
    line("print-high", security.canUserPrintFullResolution());
    return 0;
}

const ToolCommand permsCommand("perms", "perms FILE", runPerms, ToolCommand::Needs::PdfOnly);

}
