#include "ToolCommand.h"
#include "ToolDocument.h"

#include <QBPDFKit/document/QBPDFDocument.h>

namespace {

// Writes IN as a flat full rewrite (decrypted, one classic cross-reference table) to OUT.
int runRewrite(const QStringList &arguments)
{
    ToolArgs::expectPositional(arguments, 2);
    const auto document = openedDocument(arguments.at(0));
    writeToolFile(arguments.at(1), document->changedDocData());
    return 0;
}

const ToolCommand rewriteCommand("rewrite", "rewrite IN OUT", runRewrite);

}
