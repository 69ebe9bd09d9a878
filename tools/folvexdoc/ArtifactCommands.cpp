/*
 * Stamps headers, footers and watermarks, removes them or recognised text layers, and lists what
 * pages hold. The changing commands share one path: a command asks for a run and gets either a
 * refusal text or a PageContentRun, finish drives it to its end or throws, and printChanged names
 * the pages it touched. Undo data has to be asked for before the run starts, so commands with
 * --undo say so in their call to finish. Saving comes last, after any undo, and a refusal or an
 * error leaves before it.
 */
#include "DocCommand.h"
#include "ExportArgs.h"
#include "OpenedDocument.h"

#include "model/commands/HeaderFooterSettings.h"
#include "model/commands/PageArtifactCommands.h"
#include "model/commands/PageStamps.h"
#include "model/document/RZPDFDocument.h"
#include "model/ocr/OcrTextLayer.h"
#include "model/page/RZPDFPage.h"

#include <QBPDFKit/support/UndoManager.h>

#include <QFile>

namespace {

// The run started and run to its end; a refusal or an error ends the command. A run nothing
// undoes keeps no undo data: the document is saved or dropped right after.
PageContentRun &finish(PageArtifactCommands::Started &started, bool undone = false)
{
    // A string in the variant is the reason the run was refused; otherwise it owns the run.
    if (std::holds_alternative<QString>(started))
        throw DocFailure{std::get<QString>(started)};
    // The returned reference points into started, so the caller has to keep that variable alive
    // for as long as it uses the run.
    PageContentRun &run = *std::get<std::unique_ptr<PageContentRun>>(started);
    // Has to be settled before runToEnd, as that is when the changes are made.
    if (!undone)
        run.keepNoUndo();
    run.runToEnd();
    // Errors are kept in the run rather than thrown, so they must be looked at once it has ended.
    if (run.error())
        throw DocFailure{*run.error()};
    return run;
}

// The run reports page indexes from 0; the output counts pages from 1.
void printChanged(const PageContentRun &run, const QString &word)
{
    for (const qsizetype index : run.changed())
        writeLine(QStringLiteral("%1 %2").arg(word).arg(index + 1));
}

// An argument that starts with a brace, after leading blanks, is taken as the JSON itself and
// anything else as a file name. Whether the content is valid is left to fromJson, which reports
// through its error text.
QByteArray settingsJson(const QString &argument)
{
    if (argument.trimmed().startsWith(u'{'))
        return argument.toUtf8();
    QFile file(argument);
    if (!file.open(QIODevice::ReadOnly))
        throw DocUsageError{QStringLiteral("--settings takes a JSON object or a file holding one")};
    return file.readAll();
}

// Stamps a header or footer line --runs times (each run one undo step), undoes the last with
// --undo, saves; prints "stamped N" for the pages of the last run and "undo NAME".
int runHeaderFooter(QStringList arguments, const OpenAnswers &answers)
{
    const QString out = DocArgs::takeOption(arguments, QStringLiteral("-o"));
    const QString json = DocArgs::takeOption(arguments, QStringLiteral("--settings"));
    const QString runsText = DocArgs::takeOption(arguments, QStringLiteral("--runs"));
    const bool undo = DocArgs::takeFlag(arguments, QStringLiteral("--undo"));
    DocArgs::expectPositional(arguments, 1);
    // Starts out true when --runs is missing, as the default of 1 needs no parsing. Otherwise
    // toInt sets it, so "abc" ends in the usage error.
    bool read = runsText.isEmpty();
    const int runs = runsText.isEmpty() ? 1 : runsText.toInt(&read);
    if (out.isEmpty() || json.isEmpty() || !read || runs < 1 || runs > 100)
        throw DocUsageError{QStringLiteral("header-footer needs -o OUT, --settings JSON and --runs from 1 to 100")};
    QString error;
    const auto settings = HeaderFooterSettings::fromJson(settingsJson(json), &error);
    if (!settings)
        throw DocFailure{error};
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    for (int count = 1; count <= runs; ++count) {
        auto started = PageArtifactCommands::headerFooterRun(opened.document, *settings);
        // Only the last run keeps undo data, and only with --undo. With --runs 3 --undo the first
        // two cannot be undone, and the undo below takes back the third.
        const PageContentRun &run = finish(started, undo && count == runs);
        if (count == runs)
            printChanged(run, QStringLiteral("stamped"));
    }
    qbpdf::UndoManager &manager = opened.document->undoManager();
    // Comes after the stamped pages were printed, so the output names them although the saved file
    // no longer has that last stamp.
    if (undo)
        manager.undo();
    // Read after the undo, so it names the step that could be undone next, or none.
    writeLine(QStringLiteral("undo ") + (manager.canUndo() ? manager.undoActionName() : QStringLiteral("none")));
    saveDocument(*opened.document, out);
    return 0;
}

// Stamps a text or picture watermark on --pages, saves; prints "stamped N".
int runWatermark(QStringList arguments, const OpenAnswers &answers)
{
    const QString out = DocArgs::takeOption(arguments, QStringLiteral("-o"));
    const QString range = DocArgs::takeOption(arguments, QStringLiteral("--pages"));
    const QString imagePath = DocArgs::takeOption(arguments, QStringLiteral("--image"));
    PageStamps::Watermark watermark;
    watermark.text = DocArgs::takeOption(arguments, QStringLiteral("--text"));
    // The two flags start differently because --opacity is required and --rotation is not.
    // Converting a missing opacity fails and leaves its flag false, while a missing rotation skips
    // the conversion and keeps its flag true.
    bool opacityRead = false;
    bool rotationRead = true;
    const double opacity = DocArgs::takeOption(arguments, QStringLiteral("--opacity")).toDouble(&opacityRead);
    const QString rotation = DocArgs::takeOption(arguments, QStringLiteral("--rotation"));
    watermark.rotationDegrees = rotation.isEmpty() ? 0 : rotation.toDouble(&rotationRead);
    DocArgs::expectPositional(arguments, 1);
    // Comparing the two emptiness tests refuses both cases at once: neither picture nor text, and
    // both together.
    if (out.isEmpty() || imagePath.isEmpty() == watermark.text.isEmpty() || !opacityRead || opacity < 0 || opacity > 100
        || !rotationRead)
        throw DocUsageError{QStringLiteral(
            "watermark needs -o OUT, --image IMG or --text T, and --opacity from 0 to 100")};
    // The option is a percentage and the watermark takes a fraction: 40 becomes 0.4.
    watermark.opacity = opacity / 100;
    if (!imagePath.isEmpty() && !watermark.image.load(imagePath))
        throw DocFailure{QStringLiteral("%1 is not a picture").arg(imagePath)};
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    // The page range can only be resolved once the document is open, because it is worked out
    // against that document.
    auto started = PageArtifactCommands::watermarkRun(opened.document, ExportArgs::pageIndexesOrAll(range, *opened.document), watermark);
    printChanged(finish(started), QStringLiteral("stamped"));
    saveDocument(*opened.document, out);
    return 0;
}

// Removes the artifacts of --subtype from --pages, saves; prints "removed N".
int runRemoveArtifacts(QStringList arguments, const OpenAnswers &answers)
{
    const QString out = DocArgs::takeOption(arguments, QStringLiteral("-o"));
    const QString range = DocArgs::takeOption(arguments, QStringLiteral("--pages"));
    const QString subtype = DocArgs::takeOption(arguments, QStringLiteral("--subtype"));
    DocArgs::expectPositional(arguments, 1);
    // The name must match one of the three constants exactly, letter case included.
    if (out.isEmpty() || !QStringList{PageStamps::watermark, PageStamps::header, PageStamps::footer}.contains(subtype))
        throw DocUsageError{QStringLiteral("remove-artifacts needs -o OUT and --subtype Watermark, Header or Footer")};
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    auto started = PageArtifactCommands::removalRun(opened.document, ExportArgs::pageIndexesOrAll(range, *opened.document), subtype);
    printChanged(finish(started), QStringLiteral("removed"));
    saveDocument(*opened.document, out);
    return 0;
}

// Prints "PAGE SUBTYPE COUNT" for every page holding header, footer or watermark artifacts.
int runArtifacts(QStringList arguments, const OpenAnswers &answers)
{
    DocArgs::expectPositional(arguments, 1);
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    for (qsizetype index = 0; index < opened.document->pageCount(); ++index) {
        for (const QString &subtype : {PageStamps::header, PageStamps::footer, PageStamps::watermark}) {
            // A count of 0 is false, so pages without artifacts of that subtype print nothing.
            if (const qsizetype count = PageStamps::artifactCount(*opened.document->pageAtIndex(index), subtype))
                writeLine(QStringLiteral("%1 %2 %3").arg(index + 1).arg(subtype).arg(count));
        }
    }
    return 0;
}

// Without --remove prints "layer PAGE COUNT" for every page carrying recognised text layers;
// with it takes them off --page N or --all pages as one step (undone again with --undo), saves
// and prints "removed N" for each page that had one.
int runOcrLayer(QStringList arguments, const OpenAnswers &answers)
{
    const bool removing = DocArgs::takeFlag(arguments, QStringLiteral("--remove"));
    const bool all = DocArgs::takeFlag(arguments, QStringLiteral("--all"));
    const bool undo = DocArgs::takeFlag(arguments, QStringLiteral("--undo"));
    const QString out = DocArgs::takeOption(arguments, QStringLiteral("-o"));
    const qsizetype pageNumber = DocArgs::takePageNumber(arguments);
    DocArgs::expectPositional(arguments, 1);
    // The comparison is true when --all and --page are both given or both missing, so exactly one
    // of them passes. Listing does not need either and skips this check.
    if (removing && (out.isEmpty() || all == (pageNumber != 0)))
        throw DocUsageError{QStringLiteral("ocr-layer --remove needs -o OUT and --page N or --all")};
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    RZPDFDocument &document = *opened.document;
    if (!removing) {
        for (qsizetype index = 0; index < document.pageCount(); ++index) {
            if (const qsizetype count = OcrTextLayer::layerCount(*document.pageAtIndex(index)))
                writeLine(QStringLiteral("layer %1 %2").arg(index + 1).arg(count));
        }
        return 0;
    }
    // Page numbers count from 1 and run indexes from 0, so --page 3 removes from index 2. The
    // usage check above guarantees a page number when --all is not set.
    auto started = OcrTextLayer::removalRun(opened.document, all ? PageArtifactCommands::allPages(document)
                                                                 : QList<qsizetype>{pageNumber - 1});
    // Undo data is kept only when --undo will use it. The pages are printed before the undo, so
    // they are named even though the saved file has its layers back.
    printChanged(finish(started, undo), QStringLiteral("removed"));
    if (undo)
        document.undoManager().undo();
    saveDocument(document, out);
    return 0;
}

const DocCommand headerFooterCommand("header-footer",
                                     "header-footer FILE -o OUT --settings JSON|FILE [--runs K] [--undo]",
                                     "stamps a header or footer line with page numbers, then saves", runHeaderFooter,
                                     DocCommand::Needs::Gui);
const DocCommand watermarkCommand(
    "watermark", "watermark FILE -o OUT [--pages A-B] (--image IMG | --text T) --opacity PCT [--rotation DEG]",
    "stamps a watermark on pages, then saves", runWatermark, DocCommand::Needs::Gui);
const DocCommand removeArtifactsCommand("remove-artifacts",
                                        "remove-artifacts FILE -o OUT --subtype Watermark|Header|Footer [--pages A-B]",
                                        "removes watermarks, headers or footers, then saves", runRemoveArtifacts,
                                        DocCommand::Needs::Gui);
const DocCommand ocrLayerCommand("ocr-layer", "ocr-layer FILE [--remove (--page N | --all) -o OUT [--undo]]",
                                 "lists the pages' recognised text layers, or removes them and saves", runOcrLayer,
                                 DocCommand::Needs::Gui);
const DocCommand artifactsCommand("artifacts", "artifacts FILE", "lists the pages' headers, footers and watermarks",
                                  runArtifacts);

} // namespace
