/*
 * Turns a print job into sheets in one pass: check the permission, choose the pages, queue them
 * and the optional summary on a PrintSheetWriter, then write it all to the output. The reasons to
 * refuse known beforehand are tested before the writer exists, so those failures leave the output
 * untouched. Failures found later, while writing or drawing, come back through the same error
 * helper and an empty result.
 */
#include "render/export/DocumentPrinter.h"

#include "model/document/RZPDFDocument.h"
#include "model/export/ActivityBracket.h"
#include "model/export/AnnotationsSummaryDocument.h"
#include "model/export/PrintSheetLayout.h"
#include "model/page/RZPDFPage.h"
#include "platform/UserDefaults.h"
#include "render/PageDrawing.h"
#include "render/export/PrintSheetWriter.h"

#include <QTextDocument>

namespace {

// A non-zero code selects the wording for a forbidden print, zero the one for a failed print.
// Callers may pass a null error and then learn only that printing failed.
void setError(DocumentAlert *error, const QString &reason, const QString &domain = {}, int code = 0)
{
    if (error) {
        *error = {code ? QStringLiteral("This document may not be printed.")
                       : QStringLiteral("The document could not be printed."),
                  reason, domain, code};
    }
}

QList<std::shared_ptr<RZPDFPage>> pagesOf(RZPDFDocument &document, const PrintJob &job)
{
    // An empty list is no error here: print() accepts it as long as the summary is asked for.
    if (job.options.printsSummaryOnly())
        return {};
    const auto pages = document.pages();
    if (!job.pages)
        return pages;
    QList<std::shared_ptr<RZPDFPage>> chosen;
    for (const qint64 index : *job.pages) {
        // Indexes outside the document are dropped silently, while order and repeats are kept: 2,
        // 2, 9 in a document of five pages prints the third page twice.
        if (index >= 0 && index < pages.size())
            chosen.append(pages.at(index));
    }
    return chosen;
}

} // namespace

std::optional<qint64> DocumentPrinter::print(RZPDFBackgroundPageRenderer &renderer, RZPDFDocument &document,
                                             QIODevice &output, QSizeF paper, const PrintJob &job, DocumentAlert *error)
{
    if (!document.permissions().canPrint()) {
        setError(error, QStringLiteral("The document\u2019s owner does not allow printing it."),
                 QStringLiteral("NSCocoaErrorDomain"), notPermittedCode);
        return std::nullopt;
    }
    // Held as a local so that each return below ends the printing activity.
    const ActivityBracket printing(document, &AutosavePolicy::Activity::performingPrint);
    const QList<std::shared_ptr<RZPDFPage>> pages = pagesOf(document, job);
    if ((pages.isEmpty() && !job.options.annotationsSummary) || paper.isEmpty()) {
        setError(error, pages.isEmpty() ? QStringLiteral("There are no pages to print.")
                                        : QStringLiteral("The paper has no size."));
        return std::nullopt;
    }
    PrintSheetWriter sheets(renderer, job.options, PrintSheetWriter::resolutionFor(document));
    for (const auto &page : pages)
        sheets.addPage(page, PrintSheetLayout(PageDrawing::drawableBounds(*page).size(), paper, job.scale, job.options), paper);
    if (job.options.annotationsSummary) {
        sheets.addText(AnnotationsSummaryDocument::textDocument(
                           document, AnnotationsSummaryDocument::visibilityFromUserDefaults(UserDefaults::standard())),
                       paper, summaryMargin);
    }
    const auto written = sheets.write(output);
    if (!written) {
        setError(error, QStringLiteral("The sheets could not be written."));
        return std::nullopt;
    }
    // The output has its bytes by now, yet one undrawn page fails the whole job. Only the first
    // such page is named, counted from 1.
    if (!written->blankPages.isEmpty()) {
        setError(error, QStringLiteral("Page %1 could not be drawn.").arg(document.indexOfPage(written->blankPages.first()) + 1));
        return std::nullopt;
    }
    return written->sheets;
}
