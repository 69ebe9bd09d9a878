#include "ToolCommand.h"
#include "ToolDocument.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/document/CrossReferenceListing.h>

namespace {

// One line per object in use as the newest cross-reference view has it:
// "NUM GEN n OFFSET", or "NUM GEN o STREAMNUM INDEX" for an object in an object stream.
int runXref(const QStringList &arguments)
{
    ToolArgs::expectPositional(arguments, 1);
    const auto document = documentWithCrossReferences(arguments.first());
    QByteArray output;
    for (const qbpdf::CrossReferenceEntry &entry : qbpdf::crossReferenceEntries(*document)) {
        output += QByteArray::number(entry.number) + ' ' + QByteArray::number(entry.generation);
        if (entry.compressed)
            output += " o " + QByteArray::number(entry.objectStream) + ' ' + QByteArray::number(entry.index) + '\n';
        else
            output += " n " + QByteArray::number(entry.offset) + '\n';
    }
    writeStdout(output);
    return 0;
}

const ToolCommand xrefCommand("xref", "xref FILE", runXref, ToolCommand::Needs::PdfOnly);

}
