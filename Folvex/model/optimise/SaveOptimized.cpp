/*
 * Runs the optimisation on a second document built from the current bytes of the first, then
 * judges the result by size. The starting size is taken before the run, and the completion handler
 * measures the duplicate after it and decides whether the caller receives it. Both sizes travel in
 * the outcome, from which the two report functions build their text.
 */
#include "model/optimise/SaveOptimized.h"

#include "model/document/OpenPipeline.h"
#include "model/document/RZPDFDocument.h"
#include "model/optimise/DocumentOptimizer.h"

#include <QBPDFKit/document/QBPDFDocument.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>

namespace {

QString text(const char *source) { return QCoreApplication::translate("SaveOptimized", source); }

qint64 sizeOf(RZPDFDocument &document)
{
    const auto engine = document.pdfDocument();
    return engine ? engine->dataRepresentationForUpdatedDocument().size() : 0;
}

// What the user compares the result with: the file on disk; for a document without one, the
// bytes it was read from.
qint64 sizeBefore(const RZPDFDocument &document, const QByteArray &rewritten)
{
    // The file on disk wins even when the document has unsaved edits, so the reported saving is
    // measured against that file and not against the edited data.
    const QFileInfo file(document.fileURL());
    if (!document.fileURL().isEmpty() && file.isFile())
        return file.size();
    const auto engine = document.pdfDocument();
    const auto bytes = engine ? engine->dataRepresentation() : nullptr;
    // Without a file or source bytes, the size of the freshly written data stands in.
    return bytes ? bytes->size() : rewritten.size();
}

} // namespace

std::variant<QString, std::shared_ptr<Progress>> SaveOptimized::start(RZPDFDocument &document,
                                                                      const RZPDFOptimizeSettings &settings,
                                                                      Callback callback)
{
    const auto engine = document.pdfDocument();
    const QByteArray data = engine ? engine->dataRepresentationForUpdatedDocument() : QByteArray();
    if (data.isEmpty())
        return text("The document has no content to optimise.");
    auto duplicate = RZPDFDocument::create();
    if (!OpenPipeline(duplicate).readFromData(data, DocumentType::pdf).opened)
        return text("The duplicated document could not be read back.");
    // Stays on for the whole run; the completion handler turns it off before it calls
    // updateDocData and measures the size.
    duplicate->pdfDocument()->setSkipRefreshingDocData(true);
    const qint64 oldSize = sizeBefore(document, data);
    // The handler holds a shared reference to the duplicate, which keeps it alive after this
    // function returns.
    return DocumentOptimizer::optimize(duplicate, settings, [duplicate, oldSize, callback](OptimizationResult result) {
        Outcome outcome{result, nullptr, oldSize, 0};
        if (result == OptimizationResult::finished) {
            duplicate->pdfDocument()->setSkipRefreshingDocData(false);
            duplicate->pdfDocument()->updateDocData();
            outcome.newSize = sizeOf(*duplicate);
            // Smaller images can still make a larger file than the one on disk (a rewrite
            // without its object streams): that is no saving, and the original stays the one.
            if (outcome.newSize >= oldSize) {
                // An equal size counts as no saving too. newSize stays filled in because
                // notSmallerReport needs it.
                outcome.result = OptimizationResult::notSmaller;
            } else {
                duplicate->setDocumentEdited(true);
                outcome.duplicate = duplicate;
            }
        }
        callback(outcome);
    });
}

QString SaveOptimized::notSmallerReport(const Outcome &outcome)
{
    // newSize is still 0 when the run did not finish, so there is nothing to compare.
    if (outcome.newSize <= 0)
        return {};
    const QLocale locale;
    return text("The optimized file would be %1; the file is %2. The file is kept as it is.")
        .arg(locale.formattedDataSize(outcome.newSize), locale.formattedDataSize(outcome.oldSize));
}

QString SaveOptimized::report(const Outcome &outcome)
{
    const QLocale locale;
    // Going from 2000 to 1500 bytes gives 0.25, shown as 25%; an old size of 0 gives 0 instead of
    // a division by zero.
    const double saving = outcome.oldSize > 0 ? double(outcome.oldSize - outcome.newSize) / double(outcome.oldSize) : 0;
    return text("Resulting file size: %1. Saving of %2 (%3)")
        .arg(locale.formattedDataSize(outcome.newSize), locale.formattedDataSize(outcome.oldSize - outcome.newSize),
             locale.toString(saving * 100, 'f', 0) + u'%');
}
