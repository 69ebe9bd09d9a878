#include "ToolCommand.h"
#include "ToolDocument.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/files/QBPDFFile.h>

#include <QFileInfo>
#include <QUrl>

namespace {

// Embeds FILE in the document's embedded files and saves. The application's full save is not
// there yet: the document's updated bytes (a full rewrite) are written.
int runAttach(const QStringList &given)
{
    QStringList arguments = given;
    const QString description = ToolArgs::takeOption(arguments, QStringLiteral("--description"));
    ToolArgs::expectPositional(arguments, 3);
    const auto document = openedDocument(arguments.at(0));
    const auto file = QBPDFFile::fileWithURL(QUrl::fromLocalFile(QFileInfo(arguments.at(1)).absoluteFilePath()));
    if (!file)
        throw ToolFailure{QStringLiteral("cannot read \"%1\"").arg(arguments.at(1))};
    if (!description.isEmpty())
        file->setNodeDescription(description);
    document->addFileToEmbeddedFiles(file);
    writeToolFile(arguments.at(2), document->dataRepresentationForUpdatedDocument());
    return 0;
}

const ToolCommand attachCommand("attach", "attach IN FILE OUT [--description D]", runAttach, ToolCommand::Needs::PdfOnly);

}
