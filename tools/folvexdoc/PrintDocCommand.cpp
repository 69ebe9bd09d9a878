/*
 * Fills a PrintJob from the command line, has DocumentPrinter print the job into a PDF file and
 * reports the number of sheets. The options are removed from the arguments before the document is
 * opened, while the page list is resolved afterwards because it needs the document. The output
 * file is replaced only once printing has succeeded.
 */
#include "DocCommand.h"
#include "ExportArgs.h"
#include "OpenedDocument.h"

#include "model/document/RZPDFDocument.h"
#include "render/RZPDFBackgroundPageRenderer.h"
#include "render/export/DocumentPrinter.h"

#include <QPageSize>
#include <QSaveFile>

namespace {

constexpr const char *usage = "print-doc FILE -o OUT.pdf [--summary|--summary-only] [--comments] [--notes] "
                              "[--objects-only] [--pages N-M] [--paper letter|a4] [--no-fit] [--no-turn]";

// No --paper means Letter. The names are compared exactly, so "A4" in capitals is refused.
QPageSize takePaper(QStringList &arguments)
{
    const QString paper = DocArgs::takeOption(arguments, QStringLiteral("--paper"));
    if (paper.isEmpty() || paper == u"letter")
        return QPageSize(QPageSize::Letter);
    if (paper == u"a4")
        return QPageSize(QPageSize::A4);
    throw DocUsageError{QStringLiteral("--paper takes letter or a4")};
}

// Prints the document the way the print dialog does, onto the sheets of a PDF file; prints
// "pages N", the number of sheets. FILE is never written.
int runPrintDoc(QStringList arguments, const OpenAnswers &answers)
{
    PrintJob job;
    const bool summaryOnly = DocArgs::takeFlag(arguments, QStringLiteral("--summary-only"));
    // takeFlag has to stay on the left of ||. With summaryOnly first, --summary would not be taken
    // out when both flags are given, and expectPositional would count it as an argument.
    job.options.annotationsSummary = DocArgs::takeFlag(arguments, QStringLiteral("--summary")) || summaryOnly;
    job.options.annotationsSummaryOnly = summaryOnly;
    job.options.comments = DocArgs::takeFlag(arguments, QStringLiteral("--comments"));
    job.options.notes = DocArgs::takeFlag(arguments, QStringLiteral("--notes"));
    job.options.imprintsOnly = DocArgs::takeFlag(arguments, QStringLiteral("--objects-only"));
    // Fitting and turning are on unless switched off, so these two flags are negated, unlike those
    // above.
    job.options.reduceToFit = !DocArgs::takeFlag(arguments, QStringLiteral("--no-fit"));
    job.options.orientationAdjust = !DocArgs::takeFlag(arguments, QStringLiteral("--no-turn"));
    const QPageSize paper = takePaper(arguments);
    const QString output = ExportArgs::takeOutput(arguments, usage);
    // Taken out here so that only FILE is left for the next check, although the text is turned
    // into page indexes only once the document is open.
    const QString pages = DocArgs::takeOption(arguments, QStringLiteral("--pages"));
    DocArgs::expectPositional(arguments, 1);
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    job.pages = ExportArgs::pageIndexes(pages, *opened.document);

    QSaveFile target(output);
    if (!target.open(QIODevice::WriteOnly))
        throw DocFailure{QStringLiteral("Cannot write %1.").arg(output)};
    DocumentAlert error;
    RZPDFBackgroundPageRenderer renderer(1, 0);
    const auto sheets =
        DocumentPrinter::print(renderer, *opened.document, target, paper.size(QPageSize::Point), job, &error);
    // The reason for the failure comes back through error. Cancelling drops the temporary file, so
    // an OUT that existed before keeps its content.
    if (!sheets) {
        target.cancelWriting();
        throw DocFailure{error.oneLine()};
    }
    // Moving the finished file into place can fail as well, so the sheet count is printed only
    // after this.
    if (!target.commit())
        throw DocFailure{QStringLiteral("Cannot write %1.").arg(output)};
    writeLine(QStringLiteral("pages %1").arg(*sheets));
    return 0;
}

const DocCommand printDocCommand("print-doc", usage,
                                 "the document printed to a PDF file as the print dialog would, with its options",
                                 runPrintDoc, DocCommand::Needs::Gui);

} // namespace
