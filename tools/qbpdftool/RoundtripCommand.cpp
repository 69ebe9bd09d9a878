#include "ToolCommand.h"
#include "ToolDocument.h"

#include <QBPDFKit/content/QBPDFStreamStructure.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/page/QBPDFPage.h>

namespace {

// Parses every page's content into its structure, installs the structure written back as the
// page's one content stream, and writes IN as a flat full rewrite to OUT. A page whose content
// could not be read completely keeps its own streams.
int runRoundtrip(const QStringList &arguments)
{
    ToolArgs::expectPositional(arguments, 2);
    const auto document = openedDocument(arguments.at(0));
    for (const auto &page : document->pages()) {
        const auto structure = page->streamStructure();
        if (!structure || structure->isUnusable())
            continue;
        // The new stream is one of the document's objects, registered under the next free number.
        const quint32 number = document->objectCount();
        const auto stream = QBPDFObjectStream::streamByDeflatingData(structure->streamData(), document->objectHolder(), number, 0);
        document->setObject(stream, number, 0);
        page->setPotentialNewStream(stream);
        page->useNewStream();
    }
    writeToolFile(arguments.at(1), document->changedDocData());
    return 0;
}

const ToolCommand roundtripCommand("roundtrip", "roundtrip IN OUT", runRoundtrip);

}
