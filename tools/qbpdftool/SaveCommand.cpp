#include "ToolCommand.h"
#include "ToolDocument.h"

#include <QBPDFKit/document/QBPDFDocument.h>

#include <QFile>

namespace {

// The application's save of IN to OUT: the full rewrite, or with --incremental IN's bytes
// followed by one update; written as the application writes (atomically).
int runSave(const QStringList &given)
{
    QStringList arguments = given;
    const bool incremental = ToolArgs::takeFlag(arguments, QStringLiteral("--incremental"));
    ToolArgs::expectPositional(arguments, 2);
    const auto document = openedDocument(arguments.at(0));
    QString error;
    bool saved = false;
    if (incremental) {
        QFile file(arguments.at(0));
        if (!file.open(QIODevice::ReadOnly))
            throw ToolFailure{QStringLiteral("cannot read %1: %2").arg(arguments.at(0), file.errorString())};
        saved = document->writeIncrementalUpdateToURL(arguments.at(1), file.readAll(), &error);
    } else {
        saved = document->writeToURL(arguments.at(1), &error);
    }
    if (!saved)
        throw ToolFailure{error};
    return 0;
}

const ToolCommand saveCommand("save", "save IN OUT [--incremental]", runSave);

}
