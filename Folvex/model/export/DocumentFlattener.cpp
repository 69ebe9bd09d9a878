#include "model/export/DocumentFlattener.h"

#include "model/document/RZPDFDocument.h"
#include "model/document/SavePlan.h"
#include "model/export/ActivityBracket.h"
#include "model/export/MailCopy.h"
#include "model/export/PageCopies.h"
#include "model/page/RZPDFPage.h"

#include <QBPDFKit/annotations/QBPDFAnnotation.h>
#include <QBPDFKit/page/QBPDFImprint.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/support/UndoManager.h>

#include <QFileInfo>

namespace DocumentFlattener {

namespace {

void setError(DocumentAlert *error, const QString &path, const QString &reason)
{
    if (error)
        *error = {QStringLiteral("The document \u201c%1\u201d could not be flattened.").arg(QFileInfo(path).fileName()),
                  reason, {}, 0};
}

bool isHiddenForScreen(const QBPDFImprint &object)
{
    const auto *annotation = dynamic_cast<const QBPDFAnnotation *>(&object);
    return annotation && (annotation->isHidden() || annotation->isNoView());
}

// Stamps the page's objects that show on screen into its content, then drops them all, on the
// engine page (the copy's own list is never built).
bool flattenPage(RZPDFPage &page)
{
    const auto pdfPage = page.pdfPage();
    for (const auto &object : pdfPage->imprints()) {
        if (isHiddenForScreen(*object) || !object->document())
            continue;
        if (!pdfPage->embed(*object, false, std::nullopt, 1.0, QStringLiteral("Flat"), std::nullopt, false))
            return false;
    }
    pdfPage->setPageImprints({});
    // Nothing here is ever undone: the copy goes once written.
    pdfPage->undoManager().removeAllActions();
    return true;
}

} // namespace

bool flattenToURL(RZPDFDocument &document, const QString &path, const Progress &progress, DocumentAlert *error)
{
    const ActivityBracket exporting(document, &AutosavePolicy::Activity::performingExport);
    QString reason;
    const auto flat = PageCopies::documentCopyWithPages(document, document.pages(), std::nullopt, &reason);
    if (!flat) {
        setError(error, path, reason);
        return false;
    }
    const auto pages = flat->pages();
    for (qsizetype index = 0; index < pages.size(); ++index) {
        if (!flattenPage(*pages.at(index))) {
            setError(error, path, QStringLiteral("Page %1 could not be flattened.").arg(index + 1));
            return false;
        }
        if (progress && !progress(index + 1))
            return false;
    }
    return flat->writeSafelyToURL(path, SaveOperation::saveTo, SavePlan{}, error);
}

bool mailFlattenedDocument(RZPDFDocument &document, DocumentAlert *error)
{
    if (!document.canPrint() || !document.canPrintFullResolution())
        return false;
    const auto path = MailCopy::temporaryPathFor(document);
    if (!path) {
        setError(error, document.fileURL(), QStringLiteral("No temporary folder could be made."));
        return false;
    }
    return flattenToURL(document, *path, {}, error) && MailCopy::mailFile(*path);
}

} // namespace DocumentFlattener
