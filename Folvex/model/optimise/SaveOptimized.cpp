#include "model/optimise/SaveOptimized.h"

#include "model/document/OpenPipeline.h"
#include "model/document/RZPDFDocument.h"
#include "model/optimise/DocumentOptimizer.h"

#include <QBPDFKit/document/QBPDFDocument.h>

#include <QCoreApplication>
#include <QLocale>

namespace {

QString text(const char *source) { return QCoreApplication::translate("SaveOptimized", source); }

qint64 sizeOf(RZPDFDocument &document)
{
    const auto engine = document.pdfDocument();
    return engine ? engine->dataRepresentationForUpdatedDocument().size() : 0;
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
    duplicate->pdfDocument()->setSkipRefreshingDocData(true);
    const qint64 oldSize = data.size();
    return DocumentOptimizer::optimize(duplicate, settings, [duplicate, oldSize, callback](OptimizationResult result) {
        Outcome outcome{result, nullptr, oldSize, 0};
        if (result == OptimizationResult::finished) {
            duplicate->pdfDocument()->setSkipRefreshingDocData(false);
            duplicate->pdfDocument()->updateDocData();
            duplicate->setDocumentEdited(true);
            outcome.duplicate = duplicate;
            outcome.newSize = sizeOf(*duplicate);
        }
        callback(outcome);
    });
}

QString SaveOptimized::report(const Outcome &outcome)
{
    const QLocale locale;
    const double saving = outcome.oldSize > 0 ? double(outcome.oldSize - outcome.newSize) / double(outcome.oldSize) : 0;
    return text("Resulting file size: %1. Saving of %2 (%3)")
        .arg(locale.formattedDataSize(outcome.newSize), locale.formattedDataSize(outcome.oldSize - outcome.newSize),
             locale.toString(saving * 100, 'f', 0) + u'%');
}
