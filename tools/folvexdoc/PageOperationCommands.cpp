/*
 * Changes the pages of a document, by rotation or by cropping, and writes the result to a new
 * path. Both commands check their options before opening the document, run one PageCommands call,
 * optionally undo it, save, and then print page values read back from the document. The order
 * matters: saving and printing come after the undo, so both show the state it left.
 */
#include "DocCommand.h"
#include "ExportArgs.h"
#include "OpenedDocument.h"

#include "model/commands/PageCommands.h"
#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"

#include <QBPDFKit/support/UndoManager.h>

namespace {

// With --redo alone the undo still runs first, since there is nothing to redo otherwise. Call it
// straight after the page command, while that is the latest undo step.
void runUndoRedo(RZPDFDocument &document, bool undo, bool redo)
{
    if (undo || redo)
        document.undoManager().undo();
    if (redo)
        document.undoManager().redo();
}

// The page commands report trouble as text in an optional; no value means success.
void fail(const std::optional<QString> &error)
{
    if (error)
        throw DocFailure{*error};
}

// Turns the pages of --pages by --by degrees (positive counter-clockwise) as one undo step,
// undone with --undo (and done again with --redo), then saves; prints "page N ROTATION".
int runRotatePages(QStringList arguments, const OpenAnswers &answers)
{
    const QString out = DocArgs::takeOption(arguments, QStringLiteral("-o"));
    const QString by = DocArgs::takeOption(arguments, QStringLiteral("--by"));
    const bool undo = DocArgs::takeFlag(arguments, QStringLiteral("--undo"));
    const bool redo = DocArgs::takeFlag(arguments, QStringLiteral("--redo"));
    const QString range = DocArgs::takeOption(arguments, QStringLiteral("--pages"));
    DocArgs::expectPositional(arguments, 1);
    bool numeric = false;
    const qint64 degrees = by.toLongLong(&numeric);
    // A missing --by fails to parse and is refused here. The remainder test accepts 0, -90 and
    // 450, and refuses 45.
    if (out.isEmpty() || !numeric || degrees % 90 != 0)
        throw DocUsageError{QStringLiteral("rotate-pages needs -o OUT and --by a multiple of 90")};
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    const QList<qsizetype> indexes = ExportArgs::pageIndexesOrAll(range, *opened.document);
    fail(PageCommands::rotatePages(*opened.document, indexes, degrees));
    runUndoRedo(*opened.document, undo, redo);
    saveDocument(*opened.document, out);
    // Only the chosen pages are listed, with indexes from 0 printed as numbers from 1. After
    // --undo these are the angles from before the turn.
    for (const qsizetype index : indexes)
        writeLine(QStringLiteral("page %1 %2").arg(index + 1).arg(opened.document->pageAtIndex(index)->rotationAngle()));
    return 0;
}

// Crops page --page N, or every page with --all, to --rect as one undo step (undone with
// --undo), then saves; prints "page N W H" for every page.
int runCrop(QStringList arguments, const OpenAnswers &answers)
{
    const QString out = DocArgs::takeOption(arguments, QStringLiteral("-o"));
    const qsizetype pageNumber = DocArgs::takePageNumber(arguments);
    const bool all = DocArgs::takeFlag(arguments, QStringLiteral("--all"));
    const bool undo = DocArgs::takeFlag(arguments, QStringLiteral("--undo"));
    const auto rect = ExportArgs::takeRect(arguments, QStringLiteral("--rect"));
    DocArgs::expectPositional(arguments, 1);
    // A page number of 0 stands for no --page, and exactly one of --page and --all must be given.
    // With neither, true == true refuses; with page 3 and --all, false == false refuses; with page
    // 3 alone, false == true lets it through.
    if (out.isEmpty() || !rect || (pageNumber == 0) == !all)
        throw DocUsageError{QStringLiteral("crop needs FILE, -o OUT, --page N or --all, and --rect X0 Y0 X1 Y1")};
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    RZPDFDocument &document = *opened.document;
    // The upper limit can be checked only now, because it needs the opened document.
    if (pageNumber > document.pageCount())
        throw DocFailure{QStringLiteral("page %1 does not exist").arg(pageNumber)};
    // The arguments are a first index and a count: --page 3 gives 2 and 1, --all gives 0 and the
    // page count.
    fail(all ? PageCommands::cropPages(document, 0, document.pageCount(), *rect)
             : PageCommands::cropPages(document, pageNumber - 1, 1, *rect));
    runUndoRedo(document, undo, false);
    saveDocument(document, out);
    for (qsizetype index = 0; index < document.pageCount(); ++index) {
        const QSizeF size = document.pageAtIndex(index)->bounds().size();
        writeLine(QStringLiteral("page %1 %2 %3").arg(index + 1).arg(twoDecimals(size.width()), twoDecimals(size.height())));
    }
    return 0;
}

const DocCommand rotatePagesCommand("rotate-pages", "rotate-pages FILE -o OUT [--pages A-B] --by ±90 [--undo] [--redo]",
                                    "turns pages by quarter turns as one undo step, then saves", runRotatePages,
                                    DocCommand::Needs::Gui);
const DocCommand cropCommand("crop", "crop FILE -o OUT (--page N | --all) --rect X0 Y0 X1 Y1 [--undo]",
                             "crops pages to a rectangle as one undo step, then saves", runCrop, DocCommand::Needs::Gui);

} // namespace
