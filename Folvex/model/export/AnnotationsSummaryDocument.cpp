/*
 * Collects a record for each page object, page by page, and has AnnotationsSummaryBuilder turn the
 * records into a dictionary and then into HTML, which is loaded into an InertTextDocument. The
 * visibility switches are not applied while records are gathered; they go to the builder together
 * with the full lists.
 */
#include "model/export/AnnotationsSummaryDocument.h"

#include "model/document/RZPDFDocument.h"
#include "model/import/InertTextDocument.h"
#include "model/imprints/RZImprintKinds.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "model/summary/AnnotationsSummaryBuilder.h"
#include "platform/UserDefaults.h"

#include <QBPDFKit/annotations/QBPDFAnnotation.h>
#include <QBPDFKit/page/QBPDFImprint.h>

#include <QFileInfo>

namespace AnnotationsSummaryDocument {

namespace {

// An object without an engine object, or with one that is not a QBPDFAnnotation, keeps the
// annotation fields at their defaults, because the cast gives null for either.
AnnotationSummaryRecord recordOf(const RZPDFImprint &imprint)
{
    AnnotationSummaryRecord record;
    record.list = RZImprintKinds::summaryList(imprint.kind());
    record.isStamp = imprint.kind() == ImprintKind::stamp;
    record.listText = imprint.displayStringRep();
    const auto engineObject = imprint.pdfImprint();
    record.hasEngineObject = engineObject != nullptr;
    if (const auto annotation = std::dynamic_pointer_cast<QBPDFAnnotation>(engineObject)) {
        record.isAnnotation = true;
        record.annotationTypeName = annotation->annotationTypeName();
        record.subject = annotation->subject();
        record.modified = annotation->modified();
        record.title = annotation->title();
        // An annotation whose page object has no list text of its own lists its contents.
        if (record.listText.isEmpty())
            record.listText = annotation->contents();
    }
    return record;
}

} // namespace

QList<AnnotationSummaryRecord> recordsOfPage(RZPDFPage &page)
{
    QList<AnnotationSummaryRecord> records;
    if (!page.hasImprints())
        return records;
    for (const auto &imprint : *page.imprints())
        records.append(recordOf(*imprint));
    return records;
}

AnnotationsSummaryVisibility visibilityFromUserDefaults(const UserDefaults &defaults)
{
    // A key with no value gives an invalid QVariant and counts as on, so toBool, which would read
    // it as false, decides only for a value that exists.
    const auto on = [&defaults](const QString &key) {
        const QVariant value = defaults.objectForKey(key);
        return !value.isValid() || value.toBool();
    };
    return {on(QStringLiteral("showTexts")), on(QStringLiteral("showNotes")), on(QStringLiteral("showComments")),
            on(QStringLiteral("showLinks")), on(QStringLiteral("showHighlights"))};
}

std::unique_ptr<QTextDocument> textDocument(RZPDFDocument &document, const AnnotationsSummaryVisibility &visibility)
{
    // A page without objects still adds an empty list, so positions here match the positions of
    // the pages.
    QList<QList<AnnotationSummaryRecord>> pages;
    for (const auto &page : document.pages())
        pages.append(recordsOfPage(*page));
    const QString name = QFileInfo(document.fileURL()).fileName();
    auto text = std::make_unique<InertTextDocument>();
    text->setHtml(AnnotationsSummaryBuilder::html(AnnotationsSummaryBuilder::documentDictionary(name, pages, visibility)));
    return text;
}

} // namespace AnnotationsSummaryDocument
