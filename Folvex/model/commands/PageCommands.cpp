#include "model/commands/PageCommands.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/support/UndoManager.h>

#include <QCoreApplication>

namespace {

QString text(const char *source) { return QCoreApplication::translate("PageCommands", source); }

using Placed = QList<std::pair<qsizetype, std::shared_ptr<RZPDFImprint>>>;

// Gives page `index` the crop box `box` (its own space): `adding` goes back onto the page at its
// places first, then every object moves so that it stays on the same content, then `removing`
// leaves. Registers the opposite step.
void applyCrop(RZPDFDocument &document, qsizetype index, const QRectF &box, const Placed &adding,
               const QList<std::shared_ptr<RZPDFImprint>> &removing)
{
    const auto page = document.pageAtIndex(index);
    const auto pdfPage = page->pdfPage();
    for (const auto &[at, imprint] : adding)
        page->insertImprint(imprint, at);
    const QRectF previous = pdfPage->hasCropBox() ? pdfPage->cropBox() : pdfPage->mediaBox();
    const QPointF oldOrigin = page->croppedMediaBox().topLeft();
    pdfPage->setCropBox(box);
    // The renderers read the document's bytes: the new box must reach them.
    if (const auto engine = pdfPage->document())
        engine->updateDocDataForReadersLater();
    page->clearPageCache();
    const QPointF shift = oldOrigin - page->croppedMediaBox().topLeft();
    for (const auto &imprint : *page->imprints()) {
        if (imprint->kind() != ImprintKind::contentImage)
            imprint->geometry().transform(QTransform::fromTranslate(shift.x(), shift.y()));
    }
    Placed removed;
    const auto list = page->imprints();
    for (const auto &imprint : removing)
        removed.append({list->indexOf(imprint), imprint});
    for (const auto &imprint : removing)
        page->removeImprint(imprint);
    QList<std::shared_ptr<RZPDFImprint>> added;
    for (const auto &placed : adding)
        added.append(placed.second);
    document.setDocumentEdited(true);
    document.undoManager().registerUndo([weak = document.weak_from_this(), index, previous, removed, added] {
        if (const auto owner = weak.lock(); owner && index < owner->pageCount())
            applyCrop(*owner, index, previous, removed, added);
    });
    page->pageChanged();
}

// Crops page `index` to `area` (page space), dropping the objects wholly outside it.
void cropPage(RZPDFDocument &document, qsizetype index, const QRectF &area)
{
    const auto page = document.pageAtIndex(index);
    QList<std::shared_ptr<RZPDFImprint>> outside;
    for (const auto &imprint : *page->imprints()) {
        if (imprint->kind() != ImprintKind::contentImage && !imprint->geometry().drawnBounds().intersects(area))
            outside.append(imprint);
    }
    const QRectF box = area.translated(page->pageOriginOffset()).intersected(page->pdfPage()->mediaBox());
    applyCrop(document, index, box, {}, outside);
}

using Parses = QList<std::shared_ptr<const qbpdf::ParsedContent>>;

// Turns the pages by `degrees`. A turn has each page read again, and its undo puts back the parse
// taken before it, which the content pictures and the undo steps of earlier content edits point
// into: the undo passes those parses as `restoring`, and the content turned back in them is
// what they were read from, so the pages are not read again. The undo keeps the parses it
// leaves, and the redo puts them back as `turned` once the content is turned again, as the
// undo steps of edits made after the turn point into them.
void turnPages(RZPDFDocument &document, const QList<qsizetype> &indices, qint64 degrees, const Parses &restoring,
               const Parses &turned)
{
    document.setDocumentEdited(true);
    const bool undoing = !restoring.isEmpty();
    Parses current;
    for (qsizetype i = 0; i < indices.size(); ++i) {
        const auto pdfPage = document.pageAtIndex(indices.at(i))->pdfPage();
        if (!undoing) {
            current.append(pdfPage ? pdfPage->parsedContent() : nullptr);
        } else {
            current.append(pdfPage ? RZPDFPage::parseRead(*pdfPage) : nullptr);
            if (pdfPage && restoring.value(i))
                pdfPage->restoreParsedContent(*restoring.at(i));
        }
    }
    document.undoManager().registerUndo([weak = document.weak_from_this(), indices, degrees, current, undoing] {
        if (const auto owner = weak.lock(); owner && std::ranges::all_of(indices, [&owner](qsizetype index) {
                return index < owner->pageCount();
            }))
            turnPages(*owner, indices, -degrees, undoing ? Parses() : current, undoing ? current : Parses());
    });
    // Each page would rebuild the document's bytes as it turns: they are rebuilt once, when next
    // read; a save writes the turned pages as they stand.
    const auto engine = document.pdfDocument();
    const bool skipping = engine && engine->skipRefreshingDocData();
    if (engine)
        engine->setSkipRefreshingDocData(true);
    for (qsizetype i = 0; i < indices.size(); ++i) {
        const auto page = document.pageAtIndex(indices.at(i));
        page->rotatePage(degrees);
        const auto pdfPage = page->pdfPage();
        if (undoing || !pdfPage)
            continue;
        if (const auto kept = turned.value(i))
            pdfPage->restoreParsedContent(*kept);
        else
            pdfPage->resetContent();
    }
    if (engine && !skipping) {
        engine->setSkipRefreshingDocData(false);
        engine->updateDocDataForReadersLater();
    }
}

} // namespace

std::optional<QString> PageCommands::rotatePages(RZPDFDocument &document, const QList<qsizetype> &indices, qint64 degrees)
{
    if (!document.permissions().canAssembleDocument())
        return text("The document's permissions do not allow turning its pages.");
    if (degrees % 90 != 0)
        return text("Pages turn by quarter turns only.");
    for (const qsizetype index : indices) {
        if (index < 0 || index >= document.pageCount())
            return text("Page %1 does not exist.").arg(index + 1);
    }
    if (indices.isEmpty() || degrees % 360 == 0)
        return std::nullopt;
    turnPages(document, indices, degrees % 360, {}, {});
    document.undoManager().setActionName(text("Rotate"));
    return std::nullopt;
}

std::optional<QString> PageCommands::cropPages(RZPDFDocument &document, qsizetype first, qsizetype count,
                                               const QRectF &rect)
{
    if (!document.permissions().canModify())
        return text("The document's permissions do not allow cropping its pages.");
    if (first < 0 || count < 1 || first + count > document.pageCount())
        return text("Those pages do not exist.");
    QList<std::pair<qsizetype, QRectF>> areas;
    for (qsizetype index = first; index < first + count; ++index) {
        const auto page = document.pageAtIndex(index);
        const QRectF area = rect.normalized().intersected(page->bounds());
        if (!area.isEmpty() && page->pdfPage())
            areas.append({index, area});
    }
    if (areas.isEmpty())
        return text("The rectangle lies outside the pages to crop.");
    qbpdf::UndoManager &undo = document.undoManager();
    undo.beginUndoGrouping();
    for (const auto &[index, area] : areas)
        cropPage(document, index, area);
    undo.setActionName(text("Crop"));
    undo.endUndoGrouping();
    return std::nullopt;
}
