#include "model/commands/PageCommands.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"

#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/support/UndoManager.h>

#include <QCoreApplication>

namespace {

QString text(const char *source) { return QCoreApplication::translate("PageCommands", source); }

// A copy of `page` showing only `area` (its page space): the crop box narrows the view, so the
// copied objects keep their places on the content and the ones outside the area are dropped.
std::shared_ptr<RZPDFPage> croppedCopy(RZPDFDocument &document, const RZPDFPage &page, const QRectF &area)
{
    const auto pdfPage = page.pdfPage()->copy();
    pdfPage->setCropBox(area.translated(page.pageOriginOffset()).intersected(pdfPage->mediaBox()));
    auto cropped = RZPDFPage::pageWith(pdfPage, document.shared_from_this());
    const QRectF visible(QPointF(0, 0), cropped->bounds().size());
    QList<std::shared_ptr<RZPDFImprint>> outside;
    for (const auto &imprint : *cropped->imprints()) {
        if (imprint->kind() != ImprintKind::contentImage && !imprint->geometry().drawnBounds().intersects(visible))
            outside.append(imprint);
    }
    for (const auto &imprint : outside)
        cropped->removeImprint(imprint);
    return cropped;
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
    document.setDocumentEdited(true);
    qbpdf::UndoManager &undo = document.undoManager();
    undo.registerUndo([weak = document.weak_from_this(), indices, degrees] {
        if (const auto owner = weak.lock())
            rotatePages(*owner, indices, -degrees);
    });
    undo.setActionName(text("Rotate"));
    for (const qsizetype index : indices)
        document.pageAtIndex(index)->rotatePage(degrees % 360);
    return std::nullopt;
}

std::optional<QString> PageCommands::cropPages(RZPDFDocument &document, qsizetype first, qsizetype count,
                                               const QRectF &rect, const std::shared_ptr<PageArrayChange::View> &view)
{
    if (!document.permissions().canModify())
        return text("The document's permissions do not allow cropping its pages.");
    PageArrayChange::Pages pages = document.pages();
    if (first < 0 || count < 1 || first + count > pages.size())
        return text("Those pages do not exist.");
    bool cropped = false;
    for (qsizetype index = first; index < first + count; ++index) {
        const auto page = pages.at(index);
        const QRectF area = rect.normalized().intersected(page->bounds());
        if (area.isEmpty() || !page->pdfPage())
            continue;
        pages[index] = croppedCopy(document, *page, area);
        cropped = true;
    }
    if (!cropped)
        return text("The rectangle lies outside the pages to crop.");
    PageArrayChange::setPages(document, pages, view && view->pageSelection ? view->pageSelection() : nullptr, view);
    document.undoManager().setActionName(text("Crop"));
    return std::nullopt;
}
