#include "ToolCommand.h"
#include "ToolDocument.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>

namespace {

// Turns every page upright with its rotation baked into its content, and saves.
int runUnrotate(const QStringList &arguments)
{
    ToolArgs::expectPositional(arguments, 2);
    const auto document = openedDocument(arguments[0]);
    for (const auto &page : document->pages())
        page->removePageRotation();
    writeToolFile(arguments[1], document->changedDocData());
    return 0;
}

const ToolCommand unrotateCommand("unrotate", "unrotate IN OUT", runUnrotate, ToolCommand::Needs::PdfOnly);

}
