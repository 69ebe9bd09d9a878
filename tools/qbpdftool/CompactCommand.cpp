#include "ToolCommand.h"
#include "ToolDocument.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/document/ResourceCompaction.h>

namespace {

// Merges identical fonts and colour spaces onto one object each, drops the copies and saves.
int runCompact(const QStringList &arguments)
{
    ToolArgs::expectPositional(arguments, 2);
    const auto document = openedDocument(arguments.at(0));
    qbpdf::compactResources(*document);
    writeToolFile(arguments.at(1), document->dataRepresentationForUpdatedDocument());
    return 0;
}

const ToolCommand compactCommand("compact", "compact IN OUT", runCompact);

}
