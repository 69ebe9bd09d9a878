/*
 * Lists a document's attachments and writes one of them to a folder. Both commands open the
 * document and walk the rows of an AttachmentsModel. Extraction by name stays here, while
 * extraction by --index is passed on to the code that handles attachment annotations.
 */
#include "DocCommand.h"
#include "OneLineText.h"
#include "OpenedDocument.h"

#include "model/sidebar/AttachmentsModel.h"

// Defined in AttachSoundCommands.cpp and declared by hand, so a change to its parameters there
// must be repeated here or the program will not link.
int runExtractAnnotationFiles(QStringList arguments, const OpenAnswers &answers);

namespace {

// The attachments pane's rows: name, decoded size ("-" when the bytes cannot be read) and page.
int runAttachments(QStringList arguments, const OpenAnswers &answers)
{
    DocArgs::expectPositional(arguments, 1);
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    const AttachmentsModel model(opened.document);
    for (int row = 0; row < model.rowCount(); ++row) {
        const AttachmentsModel::Entry &entry = model.entry(row);
        // Pages are held from 0 and printed from 1, so page 2 prints as 3; a negative page prints
        // as "-". The three texts are filled in by one arg call, so a "%1" inside a name is left
        // alone.
        writeLine(QStringLiteral("%1\t%2\t%3")
                      .arg(oneLineText(entry.name), entry.size ? QString::number(*entry.size) : QStringLiteral("-"),
                           entry.page < 0 ? QStringLiteral("-") : QString::number(entry.page + 1)));
    }
    return 0;
}

// Writes the first attachment of that name into DIR under its base name, as Extract does; with
// --page and --index, the file of that attachment annotation into -o DIR.
int runExtract(QStringList arguments, const OpenAnswers &answers)
{
    // Only looks for the option and leaves it in the list, since the called function takes it out
    // itself.
    if (arguments.contains(QStringLiteral("--index")))
        return runExtractAnnotationFiles(arguments, answers);
    const QString name = DocArgs::takeOption(arguments, QStringLiteral("--name"));
    const QString folder = DocArgs::takeOption(arguments, QStringLiteral("--to"));
    DocArgs::expectPositional(arguments, 1);
    if (name.isEmpty() || folder.isEmpty())
        throw DocUsageError{QStringLiteral("extract needs --name N and --to DIR")};
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    const AttachmentsModel model(opened.document);
    for (int row = 0; row < model.rowCount(); ++row) {
        // The match is exact. Of several attachments with the same name, only the first is tried,
        // since both outcomes below leave the loop.
        if (model.entry(row).name != name)
            continue;
        const AttachmentsModel::Written written = model.extract(row, folder);
        // An empty path is how extract reports failure, with the reason in error.
        if (written.path.isEmpty())
            throw DocFailure{written.error};
        writeLine(QStringLiteral("wrote %1").arg(written.path));
        return 0;
    }
    // Reached when no row matched, which includes a document without attachments.
    throw DocFailure{QStringLiteral("The document has no attachment named “%1”.").arg(name)};
}

const DocCommand attachmentsCommand("attachments", "attachments FILE",
                                    "the attached files: name, decoded size and page (- for the document's own)",
                                    runAttachments);
const DocCommand extractCommand("extract", "extract FILE (--name N --to DIR | --page N --index I -o DIR)",
                                "writes an attachment into DIR under its base name, never over a file", runExtract);

} // namespace
