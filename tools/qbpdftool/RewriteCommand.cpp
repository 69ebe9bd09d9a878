#include "ToolCommand.h"
#include "ToolDocument.h"

#include <QBPDFKit/document/QBPDFDocument.h>

namespace {

// Writes IN as a flat full rewrite (decrypted, one classic cross-reference table) to OUT.
int runRewrite(const QStringList &arguments)
{
    ToolArgs::expectPositional(arguments, 2);
    const auto document = openedDocument(arguments.at(0));
    // Written as it is made: the rewrite is never held whole in memory.
    writeToolFile(arguments.at(1), [&document](QIODevice &file) { return document->writeChangedDocData(file); });
    return 0;
}

const ToolCommand rewriteCommand("rewrite", "rewrite IN OUT", runRewrite);

}
