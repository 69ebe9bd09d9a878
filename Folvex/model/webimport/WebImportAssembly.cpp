/*
 * Joins the printed pages of a web import into one PDF and opens the result as a document.
 * assemble numbers the parts, moves all pages into the first part's document while building the
 * outline, writes that document to bytes and reads it back, and only then turns web links into
 * page links, using the start numbers set at the beginning. The first part's document is changed
 * in place, even when the work is cancelled, so its parts cannot be assembled a second time.
 * untitledDocument is a separate step that takes the finished bytes.
 */
#include "model/webimport/WebImportAssembly.h"

#include "model/document/RZPDFDocument.h"
#include "model/webimport/WebImportLinks.h"

#include <QBPDFKit/annotations/QBPDFAnnotationLink.h>
#include <QBPDFKit/annotations/QBPDFAnnotationType.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/navigation/QBPDFDestination.h>
#include <QBPDFKit/navigation/QBPDFOutline.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QHash>
#include <QObject>

using namespace Qt::StringLiterals;

namespace {

// Collects the links into a list of their own, so callers can change a destination's kind without
// disturbing the walk over the page's annotations. Links without a destination are left out.
QList<std::shared_ptr<QBPDFAnnotationLink>> linksOf(QBPDFPage &page, QBPDFDestinationType type)
{
    QList<std::shared_ptr<QBPDFAnnotationLink>> links;
    for (const auto &annotation : page.annotationImprints()) {
        if (annotation->annotationType() != QBPDFAnnotationTypeLink)
            continue;
        // The type check above is what makes this unchecked cast valid.
        auto link = std::static_pointer_cast<QBPDFAnnotationLink>(annotation);
        if (link->destination() && link->destination()->type() == type)
            links.append(std::move(link));
    }
    return links;
}

// Links within a printed page name their targets through the page's own name table, which
// stays behind when the pages move: each is pointed at its page directly first.
void pointInPageLinksAtTheirPages(QBPDFDocument &document)
{
    for (const auto &page : document.pages()) {
        for (const auto &link : linksOf(*page, QBPDFDestinationTypePage)) {
            if (const auto target = link->destination()->page())
                link->destination()->setPage(target);
        }
    }
}

// The destination starts from an empty dictionary of the given document, which has to be the one
// that holds the page; its bounds are the page's whole media box.
std::shared_ptr<QBPDFOutline> outlineItem(const QString &title, const std::shared_ptr<QBPDFDocument> &document,
                                          const std::shared_ptr<QBPDFPage> &page)
{
    const auto destination = QBPDFDestination::destinationWithDictionary(QBPDFMakeDictionary({}), document);
    destination->setPage(page);
    destination->setBounds(page->mediaBox());
    return QBPDFOutline::outlineWithTitle(title, 0, std::nullopt, destination);
}

QString titleOf(const QBPDFDocument &document)
{
    return document.documentAttributes().value(u"Title"_s).toString();
}

// Web links to imported pages lead to the first page of that part instead.
void linkToImportedPages(QBPDFDocument &document, const QList<WebImportPart> &parts)
{
    QHash<QString, qint64> firstPages;
    // When two parts have the same comparable address, the later one replaces the earlier, and
    // links lead to its first page.
    for (const auto &part : parts)
        firstPages.insert(WebImportLinks::comparable(part.url), part.startingPageNo);
    for (const auto &page : document.pages()) {
        for (const auto &link : linksOf(*page, QBPDFDestinationTypeURL)) {
            // Both sides go through comparable, so the lookup uses one form of address; links to
            // pages outside the import find nothing and stay web links.
            const auto found = firstPages.constFind(WebImportLinks::comparable(QUrl(link->destination()->URL())));
            if (found != firstPages.constEnd())
                link->destination()->setPage(document.pageAtIndex(quint64(*found)));
        }
    }
}

} // namespace

QString WebImportAssembly::tocTitle()
{
    return QObject::tr("Contents");
}

QByteArray WebImportAssembly::assemble(QList<WebImportPart> &parts, const std::atomic_bool &cancelled)
{
    // Empty parts go first, so that parts.first() has a page 0 for the top outline item and
    // pages.first() below is never taken from an empty list.
    parts.removeIf([](const WebImportPart &part) { return !part.document || part.document->pageCount() == 0; });
    if (parts.isEmpty())
        return {};
    qint64 start = 0;
    for (auto &part : parts) {
        // Parts of 3, 2 and 4 pages start at 0, 3 and 5. This holds in the result because the
        // pages are appended in the same order.
        part.startingPageNo = start;
        part.pageCount = qint64(part.document->pageCount());
        start += part.pageCount;
        pointInPageLinksAtTheirPages(*part.document);
    }
    const auto base = parts.first().document;
    const QString firstTitle = titleOf(*base);
    const auto top = outlineItem(firstTitle.isEmpty() ? tocTitle() : firstTitle, base, base->pageAtIndex(0));
    base->outlineRoot()->addChild(top);
    for (qsizetype index = 1; index < parts.size(); ++index) {
        if (cancelled)
            return {};
        const auto &document = *parts.at(index).document;
        const QList<std::shared_ptr<QBPDFPage>> pages = document.pages();
        for (const auto &page : pages)
            base->insertPage(page, base->pageCount());
        // The pages' objects, the links between them included, become the base document's.
        base->addObjectsForPages(pages);
        // A part without a title still adds its pages but gets no outline item.
        if (const QString title = titleOf(document); !title.isEmpty())
            top->addChild(outlineItem(title, base, pages.first()));
    }
    if (cancelled)
        return {};
    // The copied pages become native pages of one document before their links are rewritten.
    const auto whole = QBPDFDocument::initWithData(base->dataRepresentationForUpdatedDocument());
    if (!whole || cancelled)
        return {};
    linkToImportedPages(*whole, parts);
    return whole->dataRepresentationForUpdatedDocument();
}

std::shared_ptr<RZPDFDocument> WebImportAssembly::untitledDocument(const QByteArray &pdf)
{
    const auto engineDocument = QBPDFDocument::initWithData(pdf);
    // Bytes that do not open, such as the empty result of a cancelled assemble, end here before a
    // document is made.
    if (!engineDocument)
        return nullptr;
    auto document = RZPDFDocument::create();
    document->setPdfDocument(engineDocument);
    document->wrapEnginePages();
    document->setDocumentEdited(true);
    return document;
}
