/*
 * Prints a document's access rights as yes/no lines. The first line tells how this opening was
 * authorised; the others come from the stored user permissions, and so can say "no" even when the
 * owner line says "yes".
 */
#include "ToolCommand.h"
#include "ToolDocument.h"

#include <QBPDFKit/document/QBPDFDocument.h>

namespace {


// Whether the document was opened with its owner password, then the permissions stored for users.
int runPerms(const QStringList &arguments)
{
    ToolArgs::expectPositional(arguments, 1);
    const auto document = openedDocument(arguments.first());
    const QBPDFPermissions user = document->userPermissions();
    const auto line = [](const char *key, bool value) {
        writeLine(QStringLiteral("%1: %2").arg(QLatin1String(key), value ? u"yes" : u"no"));
    };
    line("owner", document->isOwner());
    line("print", user.canPrint());
    line("modify", user.canModify());
    // The two extraction keys have different sources: this one reports copying, while
    // "extract-accessibility" below reports canExtract.
    line("extract", user.canCopy());
    line("annotate", user.canModifyAnnotations());
    line("fill-forms", user.canFillForm());
    line("extract-accessibility", user.canExtract());
    line("assemble", user.canAssembleDocument());
    line("print-high", user.canPrintFullResolution());
    return 0;
}

const ToolCommand permsCommand("perms", "perms FILE", runPerms, ToolCommand::Needs::PdfOnly);

}
