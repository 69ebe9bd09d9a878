/*
 * Builds the header, footer, watermark and removal commands as PageContentRun objects that the
 * caller then steps. The three command functions pass an edit callback through started, where
 * permissions and page indexes are checked, so a refusal comes back as a message and no run is
 * made. The callbacks copy what they need, since they run page by page after these functions have
 * returned.
 */
#include "model/commands/PageArtifactCommands.h"

#include "model/document/RZPDFDocument.h"

#include <QCoreApplication>

namespace PageArtifactCommands {

namespace {

QString text(const char *source) { return QCoreApplication::translate("PageArtifactCommands", source); }

// None means no objection; an empty page list raises none once permission is given. Indexes count
// from 0 but messages from 1, so a bad index 7 is reported as page 8.
std::optional<QString> refusal(const RZPDFDocument &document, const QList<qsizetype> &pages)
{
    if (!document.permissions().canModify())
        return text("The document's permissions do not allow changing its pages.");
    for (const qsizetype index : pages) {
        if (index < 0 || index >= document.pageCount())
            return text("Page %1 does not exist.").arg(index + 1);
    }
    return std::nullopt;
}

} // namespace

Started started(const std::shared_ptr<RZPDFDocument> &document, const QList<qsizetype> &pages, const QString &name,
                PageContentRun::Edit edit)
{
    if (const auto refused = refusal(*document, pages))
        return *refused;
    return std::make_unique<PageContentRun>(document, pages, name, std::move(edit));
}

QList<qsizetype> allPages(const RZPDFDocument &document)
{
    QList<qsizetype> pages;
    for (qsizetype index = 0; index < document.pageCount(); ++index)
        pages.append(index);
    return pages;
}

Started headerFooterRun(const std::shared_ptr<RZPDFDocument> &document, const HeaderFooterSettings &settings)
{
    if (const auto wrong = settings.check(*document))
        return *wrong;
    QList<qsizetype> pages;
    // The settings count pages from 1 with both ends included: fromPage 2 and toPage 4 give
    // indexes 1, 2 and 3.
    for (qsizetype index = settings.fromPage - 1; index < qsizetype(settings.toPage); ++index)
        pages.append(index);
    const qsizetype pageCount = document->pageCount();
    return started(document, pages, text("Insert Header, Footer, Page Numbers"),
                   [settings, pageCount](RZPDFPage &page, qsizetype index) {
                       return PageStamps::stampHeaderFooter(page, index, pageCount, settings);
                   });
}

Started watermarkRun(const std::shared_ptr<RZPDFDocument> &document, const QList<qsizetype> &pages,
                     const PageStamps::Watermark &watermark)
{
    return started(document, pages, text("Convert to Watermark"), [watermark](RZPDFPage &page, qsizetype) {
        // Removal comes before stamping, so it cannot take the new mark with the old ones.
        PageStamps::removeArtifacts(page, PageStamps::watermark);
        return PageStamps::stampWatermark(page, watermark);
    });
}

Started removalRun(const std::shared_ptr<RZPDFDocument> &document, const QList<qsizetype> &pages, const QString &subtype)
{
    return started(document, pages, text("Remove %1").arg(subtype), [subtype](RZPDFPage &page, qsizetype) {
        return PageStamps::removeArtifacts(page, subtype);
    });
}

} // namespace PageArtifactCommands
