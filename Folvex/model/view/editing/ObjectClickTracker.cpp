/*
 * Turns clicks on page objects into focus, followed links, shown notes, button toggles and
 * in-place editing. A press with the text tool looks up the top object under the point and either
 * gives a field the focus at once or parks the object as the mouse item, which the release takes
 * out again and acts on. The edit tool uses no such parked state: it decides from the click count
 * and from the items that were selected before the press. Pages, editors, messages and undo are
 * reached through the PageViewContext passed in.
 */
#include "model/view/editing/ObjectClickTracker.h"

#include "model/annotations/RZPDFAnnotation.h"
#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZCollector.h"
#include "model/imprints/RZImprintKinds.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/imprints/text/RZPDFTextImprint.h"
#include "model/links/LinkFollower.h"
#include "model/links/LinkOpener.h"
#include "model/page/RZPDFAnnotationWidgetButton.h"
#include "model/page/RZPDFPage.h"
#include "model/view/editing/FieldEvents.h"
#include "model/view/editing/PageObjectEdits.h"
#include "model/view/editing/PageViewContext.h"
#include "model/view/editing/PointerEvent.h"

#include <QBPDFKit/annotations/QBPDFAnnotation.h>
#include <QBPDFKit/annotations/QBPDFAnnotationWidgetButton.h>
#include <QBPDFKit/support/UndoManager.h>

#include <QCoreApplication>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The page view follows links: the window's split, its opener and its questions stand behind it.
class ContextLinkOpener : public LinkOpener
{
public:
    explicit ContextLinkOpener(PageViewContext &context) : m_context(context) { }
    void goToPage(qsizetype index, std::optional<double> top) override { m_context.goToPage(index, top); }
    void showPageInSplit(qsizetype index) override { m_context.showPageInSplit(index); }
    void openPDF(const QString &path, const std::shared_ptr<QBPDFDestination> &destination) override
    {
        m_context.openLinkedFile(path, destination);
    }
    void askToOpen(const QUrl &url) override { m_context.offerToOpenURL(url); }
    void refuse(const QString &reason) override { m_context.showMessage(reason); }

private:
    // The opener lives on the stack of followLink(), so whatever receives it must not hold on to
    // it after that call.
    PageViewContext &m_context;
};

// Links and notes track the mouse themselves; text markup never does.
bool takesOverMouse(const RZPDFImprint &item)
{
    return item.kind() == ImprintKind::link || item.kind() == ImprintKind::note;
}

// Notes, carets, text markups and stamps open their note window on a double click.
bool opensNoteWindow(const RZPDFImprint &item)
{
    const auto *annotation = dynamic_cast<const RZPDFAnnotation *>(&item);
    return annotation && annotation->supportsPopups();
}

bool isTextBox(const std::shared_ptr<RZPDFImprint> &item)
{
    return std::dynamic_pointer_cast<RZPDFTextImprint>(item) != nullptr;
}

bool isSubmitButton(const RZPDFImprint &item)
{
    // The kind also covers check boxes and radio buttons, so the underlying annotation has to be
    // asked as well.
    const auto button = std::dynamic_pointer_cast<QBPDFAnnotationWidgetButton>(item.pdfImprint());
    return item.kind() == ImprintKind::buttonField && button && button->isSubmitButton();
}

} // namespace

bool ObjectClickTracker::textToolPress(PageViewContext &context, qsizetype page, QPointF point,
                                       const PointerEvent &event)
{
    // An object left from an earlier press must not be acted on by the release of this one.
    m_mouseItem.reset();
    RZCollector collector(QRectF(point, QSizeF(0, 0)), context.scale(), 0);
    context.collect(page, collector);
    // Filtering comes before top(), so that a read-only or hidden object does not block one lying
    // under it.
    collector.removeReadOnlyItems();
    collector.removeHiddenImprints();
    const auto hit = collector.top();
    if (!hit)
        return false;
    const bool field = RZImprintKinds::isFormField(hit->kind());
    if (field) {
        // The refusal comes before the field events and the focus change, so a field that may not
        // be filled in gets neither.
        const auto document = context.document();
        if (document && !document->permissions().canFillForm()) {
            context.showMessage(QCoreApplication::translate("ObjectClickTracker",
                                                            "This document does not allow filling in its form."));
            return false;
        }
    }
    if (FieldEvents *events = context.fieldEvents())
        events->pressed(hit);
    if (field) {
        // Signature and button fields are exempt from the early return below: a press on them is
        // handled again even while they are first responder.
        const bool signature = hit->kind() == ImprintKind::signatureField;
        const bool isButton = hit->kind() == ImprintKind::buttonField;
        // A field that edits already keeps its editor.
        if (!signature && !isButton && context.hasFirstResponder(*hit))
            return false;
        // Held weakly, so the focus does not keep a removed field alive; focus() then answers
        // null.
        m_focus = hit;
        // The focus first: its ring takes the keyboard to the view, which the editor then takes.
        context.setImprintFocus(hit);
        // A double click on a submit button edits its target instead of pressing it again.
        if (event.clickCount == 2 && isSubmitButton(*hit)) {
            // The mouse item stays empty on this path, so the release of the second click finds
            // nothing to activate.
            context.editSubmitButton(hit);
            return true;
        }
        // A button acts when the mouse is let go over it.
        if (isButton)
            m_mouseItem = hit;
        else
            context.assignViews(hit, page, point, event);
        return true;
    }
    if (takesOverMouse(*hit))
        m_mouseItem = hit;
    // Also false for a link or note that has just taken the mouse; the caller learns of those from
    // hasMouseItem().
    return false;
}

void ObjectClickTracker::clearFocus(PageViewContext &context)
{
    if (!m_focus.lock())
        return;
    m_focus.reset();
    context.setImprintFocus(nullptr);
}

void ObjectClickTracker::releaseMouseItem(PageViewContext &context, QPointF point, bool alternate)
{
    // The item is taken out before anything else, so a cancelled release ends the press too. The
    // bounds get a margin of 1 on each side: for an object from x = 10 to 20, a release at 21
    // still counts and one at 21.5 does not.
    const auto item = std::exchange(m_mouseItem, nullptr);
    // Like a button: letting go elsewhere cancels the click.
    if (!item || !item->geometry().bounds().adjusted(-1, -1, 1, 1).contains(point))
        return;
    // textToolPress() parks only links, notes and buttons, so the last branch is left for notes.
    if (item->kind() == ImprintKind::link)
        followLink(context, *item, alternate);
    else if (item->kind() == ImprintKind::buttonField)
        activateButton(context, item);
    else
        context.showNote(item);
}

bool ObjectClickTracker::activateButton(PageViewContext &context, const std::shared_ptr<RZPDFImprint> &button)
{
    // The toggle comes first, so the activation event goes out with the new state already set. The
    // two steps are independent: a push button toggles nothing but may still have an action, and a
    // check box without an action just reports its toggle.
    const bool toggled = toggleButton(context, *button);
    const auto annotation = std::dynamic_pointer_cast<QBPDFAnnotation>(button->pdfImprint());
    const auto document = context.document();
    if (!annotation || !annotation->action() || !document || !document->permissions().canFillForm())
        return toggled;
    if (FieldEvents *events = context.fieldEvents())
        events->activated(button);
    return true;
}

bool ObjectClickTracker::toggleButton(PageViewContext &context, RZPDFImprint &button)
{
    auto *field = dynamic_cast<RZPDFAnnotationWidgetButton *>(&button);
    const auto document = context.document();
    const std::optional<QString> name = button.fieldName();
    if (!field || !name || !document || !document->permissions().canFillForm())
        return false;
    // A missing on state has to be supplied before the value that a press leads to is read.
    field->giveOnStateIfMissing();
    const std::optional<QString> value = field->pressedValue();
    // No value means the press changes nothing, so the document must not be marked edited.
    if (!value)
        return false;
    document->setFieldName(*name, *value);
    // The value is set for the name, not for one widget, so widgets on other pages may change
    // their look too. With two widgets of the name on one page and one on another, both pages are
    // told. A widget without a page is skipped.
    for (const auto &widget : document->widgetsNamed(*name))
        if (const auto page = widget->page())
            page->pageChanged();
    document->setDocumentEdited(true);
    context.setNeedsDisplay();
    return true;
}

void ObjectClickTracker::followLink(PageViewContext &context, const RZPDFImprint &link, bool alternate)
{
    const auto document = context.document();
    ContextLinkOpener opener(context);
    if (document)
        LinkFollower::follow(link, *document, alternate, opener);
}

bool ObjectClickTracker::editOnPress(PageViewContext &context, qsizetype page, QPointF point,
                                     const PointerEvent &event, const std::shared_ptr<RZPDFImprint> &hit,
                                     const Items &previouslySelected)
{
    // An empty `hit` fails the text box test first, so it is never dereferenced. The list from
    // before the press is needed because the press itself may have selected the box: the first
    // click selects, the next one edits. A box that is already being edited is left to its editor.
    if (!isTextBox(hit) || !previouslySelected.contains(hit) || context.hasFirstResponder(*hit))
        return false;
    context.assignViews(hit, page, point, event);
    return true;
}

void ObjectClickTracker::editToolClick(PageViewContext &context, qsizetype page, QPointF point,
                                       const PointerEvent &event, const Items &previouslySelected,
                                       ObjectSelection &selection)
{
    const Items hits = ObjectSelection::objectsAt(context, page, point, false);
    auto hit = hits.isEmpty() ? nullptr : hits.last();
    // Only a single click plays the sound; a double click goes on to the checks below.
    if (hit && hit->kind() == ImprintKind::sound && event.clickCount == 1) {
        context.playSound(hit);
        return;
    }
    // The order matters: editOnPress() gets its chance first, and a text box that it turned down
    // stops here, even on a double click. For other objects only a click count of exactly 2 goes
    // on, so a third click in a row does nothing more.
    if (!hit || editOnPress(context, page, point, event, hit, previouslySelected) || isTextBox(hit)
        || event.clickCount != 2)
        return;
    if (opensNoteWindow(*hit)) {
        context.showNote(hit);
        return;
    }
    if (PageObjectEdits::isContentImage(*hit)) {
        // From here on `hit` is the new picture object, which is also what the editor gets at the
        // end. A null result ends the click before the undo name is set or the document is marked
        // edited.
        hit = PageObjectEdits::replaceImageProxyWithImageImprint(context.undoManager(), hit, &selection);
        if (!hit)
            return;
        context.undoManager().setActionName(u"FolvexMenuEditImage"_s);
        if (const auto document = context.document())
            document->setDocumentEdited(true);
        context.setNeedsDisplay();
    }
    context.assignViews(hit, page, point, event);
}
