/*
 * Copies a range of pages into a new document, cropped if a rectangle is given, and saves that
 * document. The range is turned into page indexes only after the source is open, because it is
 * resolved against that document. PageCopies then gets the source, the pages and the crop.
 */
#include "DocCommand.h"
#include "ExportArgs.h"
#include "OpenedDocument.h"

#include "model/document/RZPDFDocument.h"
#include "model/export/PageCopies.h"

namespace {

constexpr const char *usage = "copy FILE --pages N-M [--crop X0 Y0 X1 Y1] -o OUT";

// The chosen pages copied into a new document (cropped with --crop), saved to OUT; prints
// "pages N".
int runCopy(QStringList arguments, const OpenAnswers &answers)
{
    const QString output = ExportArgs::takeOutput(arguments, usage);
    const auto crop = ExportArgs::takeRect(arguments, QStringLiteral("--crop"));
    const QString range = DocArgs::takeOption(arguments, QStringLiteral("--pages"));
    DocArgs::expectPositional(arguments, 1);
    if (range.isEmpty())
        throw DocUsageError{QStringLiteral("copy needs --pages N-M")};
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    const auto indexes = ExportArgs::pageIndexes(range, *opened.document);
    QList<std::shared_ptr<RZPDFPage>> pages;
    // The pages are gathered in the order of the indexes.
    for (const qint64 index : *indexes)
        pages.append(opened.document->pageAtIndex(index));
    // Filled in by the copying call; its text becomes the failure message when no document comes
    // back.
    QString error;
    const auto copy = PageCopies::documentCopyWithPages(*opened.document, pages, crop, &error);
    if (!copy)
        throw DocFailure{error};
    saveDocument(*copy, output);
    // Counted on the copy, so the line tells what the new document holds rather than what was
    // asked for.
    writeLine(QStringLiteral("pages %1").arg(copy->pageCount()));
    return 0;
}

const DocCommand copyCommand("copy", usage, "the chosen pages, cropped or not, as a new document", runCopy);

} // namespace
