#include "model/export/PageCopies.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"

#include <QBPDFKit/annotations/QBPDFAnnotationLink.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/navigation/QBPDFDestination.h>
#include <QBPDFKit/page/QBPDFImprint.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/support/UndoManager.h>

#include <QCoreApplication>
#include <QHash>

namespace PageCopies {

namespace {

QString text(const char *source) { return QCoreApplication::translate("PageCopies", source); }

// The source's bytes read once more, unlocked with the source's password: the copies' own
// engine document, whose pages are then narrowed to the copied ones (found by their object
// numbers, so that pages moved since the bytes were written are found where they are).
std::shared_ptr<QBPDFDocument> freshEngineDocument(RZPDFDocument &source, QString *error)
{
    const auto engine = source.pdfDocument();
    const QBPDFSharedBytes bytes = engine ? engine->dataRepresentation() : nullptr;
    if (!bytes || bytes->isEmpty()) {
        if (error)
            *error = text("The document has no content to copy.");
        return nullptr;
    }
    auto fresh = QBPDFDocument::initWithData(*bytes, {}, error);
    if (fresh && fresh->isLocked())
        fresh->unlockWithPassword(source.documentPassword().value_or(QString()));
    if (!fresh || fresh->isLocked()) {
        if (error && error->isEmpty())
            *error = text("The document could not be read again for copying.");
        return nullptr;
    }
    return fresh;
}

} // namespace

bool isCopiedWithPage(const RZPDFImprint &imprint)
{
    if (imprint.kind() == ImprintKind::contentImage || imprint.kind() == ImprintKind::popup)
        return false;
    // A link to a page of this document would lead nowhere in the copy.
    const auto link = std::dynamic_pointer_cast<QBPDFAnnotationLink>(imprint.pdfImprint());
    const auto destination = link ? link->destination() : nullptr;
    return !destination || destination->type() != QBPDFDestinationTypePage;
}

QList<std::shared_ptr<QBPDFImprint>> copiedObjects(RZPDFPage &page)
{
    QList<std::shared_ptr<QBPDFImprint>> objects;
    if (!page.hasImprints())
        return objects;
    for (const auto &imprint : *page.imprints()) {
        if (imprint->pdfImprint() && isCopiedWithPage(*imprint))
            objects.append(imprint->pdfImprint()->copy());
    }
    return objects;
}

std::shared_ptr<RZPDFDocument> documentCopyWithPages(RZPDFDocument &source, const QList<std::shared_ptr<RZPDFPage>> &pages,
                                                     const std::optional<QRectF> &rect, QString *error)
{
    const auto fresh = freshEngineDocument(source, error);
    if (!fresh)
        return nullptr;
    QHash<quint32, std::shared_ptr<QBPDFPage>> freshPages;
    for (const auto &page : fresh->pages())
        freshPages.insert(page->objectNumber(), page);
    QList<std::shared_ptr<QBPDFPage>> enginePages;
    for (const auto &page : pages) {
        const auto pdfPage = source.indexOfPage(page) == RZPDFDocument::kNotFound ? nullptr : page->pdfPage();
        const auto found = pdfPage && pdfPage->document() == source.pdfDocument()
            ? freshPages.value(pdfPage->objectNumber())
            : nullptr;
        if (!found || enginePages.contains(found)) {
            if (error)
                *error = found ? text("A page is chosen twice.")
                               : text("Page %1 has not been saved yet: save the document, then copy it.")
                                     .arg(source.indexOfPage(page) + 1);
            return nullptr;
        }
        enginePages.append(found);
    }
    fresh->setPagesFromArray(enginePages);
    auto target = RZPDFDocument::create();
    target->setPdfDocument(fresh);
    target->wrapEnginePages();
    const auto copies = target->pages();
    for (qsizetype index = 0; index < copies.size(); ++index) {
        const auto pdfPage = copies.at(index)->pdfPage();
        // The crop box cuts the view, not the page's space: copied objects keep their places on
        // the page and so move by minus the crop's origin in the page's own coordinates.
        if (rect)
            pdfPage->setCropBox(rect->translated(copies.at(index)->pageOriginOffset()).intersected(pdfPage->mediaBox()));
        // The content keeps no objects of its own: they come from the source page as it stands,
        // set in one step (a page may carry tens of thousands).
        const QList<std::shared_ptr<QBPDFImprint>> objects = copiedObjects(*pages.at(index));
        pdfPage->setPageImprints(objects);
        for (const auto &object : objects)
            pdfPage->associateImprintWithPage(object);
        pdfPage->undoManager().removeAllActions();
    }
    return target;
}

} // namespace PageCopies
