/*
 * Decides which form field has the keyboard and what happens when it arrives there. The searches
 * walk the pages in tab order through one shared visitor and change nothing; afterTab picks
 * between them by direction. giveFocus does the actual move, in a fixed order: leave the old
 * field, check permission, set the focus, run the script, open the editor. The key handlers build
 * on it or on a button click, and act only under the tool that fills forms.
 */
#include "model/view/editing/FieldFocus.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "model/view/editing/FieldEvents.h"
#include "model/view/editing/InPlaceEditing.h"
#include "model/view/editing/MouseDispatch.h"
#include "model/view/editing/ObjectClickTracker.h"
#include "model/view/editing/PageViewContext.h"
#include "model/view/editing/PointerEvent.h"
#include "model/view/editing/TabOrder.h"

#include <QBPDFKit/document/QBPDFDocument.h>

#include <algorithm>

namespace {

// Calls `visit` with each field that takes the keyboard of the first `maxPage` pages, page by
// page in tab order, until it answers true.
template<typename Visit>
void visitFields(const RZPDFDocument &document, qint64 maxPage, Visit visit)
{
    // A page that cannot be had counts as one without fields, and maxPage may exceed the page
    // count. The return inside leaves both loops, so later pages are not fetched once the visitor
    // is satisfied.
    for (qint64 index = 0; index < std::min(maxPage, document.pageCount()); ++index) {
        const auto page = document.pageAtIndex(index);
        for (const auto &object : page ? TabOrder::focusableFields(*page) : TabOrder::List()) {
            if (visit(object))
                return;
        }
    }
}

} // namespace

std::shared_ptr<RZPDFImprint> FieldFocus::fieldAfter(const RZPDFDocument &document,
                                                     const std::shared_ptr<RZPDFImprint> &field, qint64 maxPage)
{
    // Without a field the search counts as already past it, so the first field visited is taken.
    bool passed = !field;
    std::shared_ptr<RZPDFImprint> found;
    visitFields(document, maxPage, [&](const std::shared_ptr<RZPDFImprint> &object) {
        if (passed)
            found = object;
        // Updated only after the test above, or the field would find itself. With fields A, B, C
        // and field A: A sets passed, B becomes found and ends the walk. Starting from C, or from
        // a field outside the searched pages, nothing is found.
        passed = passed || object == field;
        return bool(found);
    });
    return found;
}

std::shared_ptr<RZPDFImprint> FieldFocus::fieldBefore(const RZPDFDocument &document,
                                                      const std::shared_ptr<RZPDFImprint> &field)
{
    std::shared_ptr<RZPDFImprint> previous;
    std::shared_ptr<RZPDFImprint> last;
    // Never stops early, because the wrap-around needs the document's last field. With A, B, C:
    // for B, previous is A; for A, previous stays null and C is returned. A sole field is its own
    // predecessor.
    visitFields(document, document.pageCount(), [&](const std::shared_ptr<RZPDFImprint> &object) {
        if (object == field)
            previous = last;
        last = object;
        return false;
    });
    // Before the first field comes the last one.
    return previous ? previous : last;
}

std::shared_ptr<RZPDFImprint> FieldFocus::firstField(const RZPDFDocument &document, const MouseDispatch &dispatch)
{
    // These tests come before the search, so a document without fields has no pages walked. A
    // startChar of -1 stands for no selection begun.
    const auto pdfDocument = document.pdfDocument();
    if (!pdfDocument || !pdfDocument->hasFields() || !dispatch.toolState().paletteItemFillsFormAndSelectsText()
        || dispatch.textSelection().stream().startChar != -1)
        return nullptr;
    return fieldAfter(document, nullptr, kFirstFieldPages);
}

std::optional<std::shared_ptr<RZPDFImprint>> FieldFocus::afterTab(const RZPDFDocument &document,
                                                                  const MouseDispatch &dispatch,
                                                                  const std::shared_ptr<RZPDFImprint> &current,
                                                                  bool backwards)
{
    // The empty optional differs from an optional holding null: the first leaves Tab to others,
    // the second means there is no field to go to. Only the backwards direction wraps around.
    if (!dispatch.toolState().paletteItemFillsFormAndSelectsText())
        return std::nullopt;
    return backwards ? fieldBefore(document, current) : fieldAfter(document, current, document.pageCount());
}

void FieldFocus::giveFocus(PageViewContext &context, const std::shared_ptr<RZPDFImprint> &field)
{
    const auto document = context.document();
    if (!document || !field)
        return;
    // The field being left is committed and blurred first.
    context.resignViews();
    // Checked after resignViews, so the field being left is finished with even when the new one is
    // refused.
    if (!document->permissions().canFillForm()) {
        context.setImprintFocus(nullptr);
        return;
    }
    // The focus is set before the script runs, and the editor opens only after the script has
    // returned.
    context.setImprintFocus(field);
    if (FieldEvents *events = context.fieldEvents())
        events->focused(field);
    // As if the field were clicked in its middle: its editor opens with the whole value selected.
    context.assignViews(field, document->pageIndexOfImprint(*field), field->geometry().bounds().center(), PointerEvent{});
}

bool FieldFocus::openForTyping(PageViewContext &context, const MouseDispatch &dispatch,
                               const std::shared_ptr<RZPDFImprint> &field)
{
    if (!field || context.hasFirstResponder(*field) || !dispatch.toolState().paletteItemFillsFormAndSelectsText()
        || InPlaceEditing::editorFor(*field) != InPlaceEditing::Editor::textField)
        return false;
    // giveFocus can return without opening an editor, for instance when form filling is not
    // permitted, so the answer is read from the context afterwards.
    giveFocus(context, field);
    return context.hasFirstResponder(*field);
}

bool FieldFocus::pressButton(PageViewContext &context, const MouseDispatch &dispatch,
                             const std::shared_ptr<RZPDFImprint> &field)
{
    // activateButton stands last because it acts; if an earlier condition fails, the button is
    // left alone.
    return field && field->kind() == ImprintKind::buttonField
        && dispatch.toolState().paletteItemFillsFormAndSelectsText() && ObjectClickTracker::activateButton(context, field);
}
