#include "ToolCommand.h"
#include "ToolDocument.h"

#include "document/QBPDFDocument.h"
#include "writer/QBPDFFileDataWriter.h"

#include <QUrl>

namespace {

// Writes IN as a flat full rewrite (decrypted, one classic cross-reference table) to OUT.
int runRewrite(const QStringList &arguments)
{
    ToolArgs::expectPositional(arguments, 2);
    const auto document = openedDocument(arguments.at(0));
    if (document->isLocked())
        throw ToolFailure{QStringLiteral("the document is locked")};
    const QByteArray rewrite = document->changedDocData();
    const auto sink = QBPDFFileDataWriter::dataWriterWithURL(QUrl::fromLocalFile(arguments.at(1)));
    if (!sink)
        throw ToolFailure{QStringLiteral("cannot create %1").arg(arguments.at(1))};
    sink->appendData(rewrite);
    if (!sink->close())
        throw ToolFailure{QStringLiteral("cannot write %1").arg(arguments.at(1))};
    return 0;
}

const ToolCommand rewriteCommand("rewrite", "rewrite IN OUT", runRewrite);

}
