#include "ToolCommand.h"
#include "ToolDocument.h"

#include <QBPDFKit/document/ImageRecompression.h>
#include <QBPDFKit/document/QBPDFDocument.h>

namespace {

// Resamples the images drawn above the resolution, stores one-bit ones as Group 4, and saves.
int runRecompress(const QStringList &given)
{
    QStringList arguments = given;
    const QString text = ToolArgs::takeOption(arguments, QStringLiteral("--dpi"));
    ToolArgs::expectPositional(arguments, 2);
    bool read = false;
    const double dpi = text.toDouble(&read);
    if (!read || !(dpi >= 1) || dpi > 1e6)
        throw ToolUsageError{QStringLiteral("--dpi takes a resolution of at least 1")};
    const auto document = openedDocument(arguments.at(0));
    qbpdf::recompressImages(*document, dpi);
    writeToolFile(arguments.at(1), document->dataRepresentationForUpdatedDocument());
    return 0;
}

const ToolCommand recompressCommand("recompress", "recompress IN OUT --dpi D", runRecompress);

}
