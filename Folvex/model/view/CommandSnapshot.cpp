/*
 * Turns the page view's live editing state into plain fields that the command rules can read
 * without touching the view. takeEditing goes from document to editing page, tool and selection,
 * and ends by calling takeArtifacts, which relies on `page` and `pageCount` being set by then.
 * Without a document it returns early and leaves the fields as they were.
 */
#include "model/view/CommandSnapshot.h"

#include "model/annotations/RZPDFAnnotation.h"
#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZImprintKinds.h"
#include "model/page/RZPDFPage.h"
#include "model/view/editing/MouseDispatch.h"
#include "model/view/editing/PageViewContext.h"

#include <QBPDFKit/page/QBPDFPage.h>

using namespace Qt::StringLiterals;

namespace {

std::shared_ptr<QBPDFPage> pdfPageAt(const RZPDFDocument &document, qsizetype index)
{
    const auto page = document.pageAtIndex(index);
    return page ? page->pdfPage() : nullptr;
}

bool isPicture(const RZPDFImprint &imprint)
{
    return RZImprintKinds::isPicture(imprint.kind());
}

} // namespace

// Start from a fresh snapshot: the fields gathered in the loop over the items are only raised to
// true there, so values left from an earlier call would stick.
void CommandSnapshot::takeEditing(const MouseDispatch &dispatch)
{
    const auto document = dispatch.context().document();
    if (!document)
        return;
    pageCount = document->pageCount();
    modifiable = document->permissions().canModify();
    canAssemble = document->permissions().canAssembleDocument();
    validSignatures = document->hasValidDigitalSignatures();
    hasFileURL = !document->fileURL().isEmpty();
    const qsizetype editing = dispatch.editingPage();
    const auto editingPage = editing >= 0 ? dispatch.context().page(editing) : nullptr;
    page = editingPage != nullptr;
    combinedSelectedPages = page ? 1 : 0;

    const ToolState &tool = dispatch.toolState();
    paletteState = tool.paletteState();
    textToolActive = tool.paletteItemFillsFormAndSelectsText();
    const ObjectSelection &selection = dispatch.selection();
    const auto &items = selection.items();
    hasSelection = selection.hasSelection();
    // With a text tool active, selected objects don't count for cutting or arranging, while
    // `hasSelection` still reports them to the link rule.
    objects = hasSelection && !textToolActive;
    text = dispatch.hasTextSelection();
    plainText = text && dispatch.textSelection().rectangle().page < 0;
    rect = dispatch.band().hasSelectionRect() && tool.paletteItemSelectsRect();
    singleImage = selection.hasSingleImageSelected();
    singleText = selection.hasSingleTextItemSelected();
    singleStamp = items.size() == 1 && items.first()->kind() == ImprintKind::stamp;
    // A selection of one form field and one picture sets both selectionContainsWidget and
    // selectionBeyondForms: merging into the page can be offered, but not a link from the selected
    // objects.
    for (const auto &item : items) {
        const bool field = RZImprintKinds::isFormField(item->kind());
        selectionContainsWidget = selectionContainsWidget || field;
        selectionBeyondForms = selectionBeyondForms || !field;
        singleImageOrContainsImages = singleImageOrContainsImages || isPicture(*item);
        fileAttachments = fileAttachments || item->kind() == ImprintKind::fileAttachment;
    }
    if (!items.isEmpty())
        if (const auto *annotation = dynamic_cast<const RZPDFAnnotation *>(items.first().get())) {
            firstSupportsPopups = annotation->supportsPopups();
            firstIsAnnotationWithPopup = annotation->popup() != nullptr;
        }
    if (editingPage) {
        editingPageHasImprints = editingPage->hasImprints();
        lockedItems = !editingPage->lockedItemsInLayer(0).isEmpty();
    }

    // A 15-page document is searched, a 16-page one is not; its artifact fields are left alone and
    // the rules offer removal by page count.
    if (pageCount <= kArtifactSearchPages)
        takeArtifacts(*document, editing);
}

void CommandSnapshot::takeArtifacts(const RZPDFDocument &document, qsizetype editing)
{
    if (const auto pdfPage = page ? pdfPageAt(document, editing) : nullptr) {
        watermarkInSelectedPages = pdfPage->hasArtifactsWithSubtype(u"Watermark"_s);
        headerInSelectedPages = pdfPage->hasArtifactsWithSubtype(u"Header"_s);
        footerInSelectedPages = pdfPage->hasArtifactsWithSubtype(u"Footer"_s);
    }
    // The editing page's answers seed the document's, so the loop can skip that page and may not
    // run at all.
    headerInDocument = headerInSelectedPages;
    footerInDocument = footerInSelectedPages;
    // One pass over the other pages for headers and footers alike, ending once both are found.
    for (qsizetype index = 0; index < pageCount && !(headerInDocument && footerInDocument); ++index) {
        const auto pdfPage = index == editing && page ? nullptr : pdfPageAt(document, index);
        if (!pdfPage)
            continue;
        headerInDocument = headerInDocument || pdfPage->hasArtifactsWithSubtype(u"Header"_s);
        footerInDocument = footerInDocument || pdfPage->hasArtifactsWithSubtype(u"Footer"_s);
    }
}
