/*
 * Turns the page view's mouse events into steps of the active tool and wires the view's editing
 * helpers together. The constructor builds the context first, then the dispatch on it, then the
 * overlay, commands and menus that use both. Each mouse event arrives through the view's mouse
 * dispatcher, which stores the pen pressure and calls handle; that sends it to the context menu,
 * to the fine selection or to the dispatch. During a free-hand stroke a separate layer takes over
 * the redraws from the overlay, from the press until just before the dispatch gets the release.
 */
#include "ui/editing/PageViewEditing.h"
#include "ui/editing/PageViewInsertion.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFStrokeImprint.h"
#include "model/page/RZPDFPage.h"
#include "model/view/editing/MouseDispatch.h"
#include "model/view/editing/ObjectSelection.h"
#include "model/view/editing/PointerEvent.h"
#include "model/view/style/NewObjectStyle.h"
#include "platform/UserDefaults.h"
#include "ui/editing/InPlaceEditor.h"
#include "ui/editing/PageMenuActions.h"
#include "ui/editing/PageObjectActions.h"
#include "ui/editing/PageViewCommands.h"
#include "ui/editing/PageViewContextMenu.h"
#include "ui/editing/PageViewCursors.h"
#include "ui/editing/ScribblePreview.h"
#include "ui/editing/SelectionOverlay.h"
#include "ui/editing/TextEditActions.h"
#include "ui/library/LibraryPanel.h"
#include "ui/pageview/NotificationCenter.h"
#include "ui/pageview/RZPDFDocDisplay.h"
#include "ui/pageview/services/AttachmentPreviewDialog.h"
#include "ui/pageview/services/PageViewAccessibility.h"
#include "ui/pageview/services/PageViewFocus.h"
#include "ui/pageview/services/PageViewLookUp.h"
#include "ui/pageview/services/PageViewToolTips.h"

#include <QBPDFKit/annotations/QBPDFAnnotationFileAttachment.h>
#include <QBPDFKit/files/QBPDFFile.h>

#include <QAction>
#include <QCoreApplication>
#include <QMouseEvent>

namespace {

// What a change to a page's content asks of the view's renders.
PageContentUpdates::ViewHooks renderHooks(RZPDFDocDisplay &display)
{
    // The hooks hold the view by reference, so they must not be called once it is gone. A
    // refreshed page loses only its own zoomed renders; the last hook drops those of the whole
    // view.
    PageContentUpdates::ViewHooks hooks;
    hooks.pageRefreshed = [&display](RZPDFPage &page) { display.removeZoomedCacheFor(page); };
    hooks.goToPage = [&display](qint64 index) { display.goToPage(index); };
    hooks.zoomedRendersCleared = [&display] { display.removeZoomedCache(); };
    return hooks;
}

} // namespace

// The members are built in the order the header declares them, and later ones take references to
// earlier ones, so that order must be kept. The redraw callback given to the context uses
// m_overlay, which is created further down the list: it may run only after that.
PageViewEditing::PageViewEditing(RZPDFDocDisplay &display)
    : QObject(&display),
      m_display(display),
      m_context(display,
                [this](const QRect &rect) {
                    // A free-hand stroke being drawn is all that changes: its layer alone.
                    if (m_scribblePreview)
                        m_scribblePreview->updateViewportRect(rect);
                    // The layer is transparent: the pages under the rectangle are drawn again too.
                    else if (rect.isEmpty())
                        m_overlay->update();
                    else
                        m_overlay->update(rect);
                }),
      m_dispatch(std::make_unique<MouseDispatch>(m_context)),
      m_fine(m_context, renderHooks(display)),
      m_overlay(new SelectionOverlay(display, *m_dispatch, m_fine)),
      m_objectActions(new PageObjectActions(display, m_context, *m_dispatch, [this] { m_overlay->update(); })),
      m_commands(new PageViewCommands(display, *m_dispatch, m_fine, m_objectActions->commands(),
                                      [this] { m_overlay->update(); })),
      m_contextMenu(new PageViewContextMenu(display, *m_dispatch)),
      m_pageActions(new PageMenuActions(display, *m_dispatch, m_objectActions->commands())),
      m_textActions(new TextEditActions(display, m_context, *m_dispatch, [this] { m_overlay->update(); }))
{
    // The defaults are looked up at each call, so an object gets the style that is set when it is
    // made.
    m_dispatch->setNewObjectStyler([](RZPDFImprint &imprint, int paletteState) {
        NewObjectStyle::apply(imprint, paletteState, UserDefaults::standard());
    });
    display.setMouseDispatcher(
        [this](QMouseEvent *event, const RZPDFDocDisplay::Location &location) {
            // Stored before handle runs, because pointerEvent reads the pressure from the member
            // and not from the event.
            m_pressure = location.pressure;
            return handle(event, location.view);
        });
    // QWidget::update has several overloads; qOverload<> picks the one without arguments, which
    // redraws the whole overlay.
    connect(&m_dispatch->selection(), &ObjectSelection::selectionChanged, m_overlay, qOverload<>(&QWidget::update));
    addPreviewAction();
    addEditTextAction();
    m_context.setContextMenuHandler([this](const QPoint &at) { m_contextMenu->popup(at); });
    connect(&m_context.inPlaceEditor(), &InPlaceEditor::contextMenuAsked, m_contextMenu,
            &PageViewContextMenu::popupInSight);
    new PageViewCursors(display, *m_dispatch, m_fine);
    new PageViewToolTips(display);
    auto *focus = new PageViewFocus(display, *m_dispatch);
    // The same focus object serves both ways: the context hands it the imprint to focus, and the
    // editor's Tab key below asks it for the next step. It is also the context of that connection,
    // which therefore ends with it.
    m_context.setFocusHandler([focus](const std::shared_ptr<RZPDFImprint> &imprint) { focus->setFocus(imprint); });
    connect(&m_context.inPlaceEditor(), &InPlaceEditor::tabPressed, focus, [this, focus](bool backwards) {
        // Past the last field the keyboard goes back to the page view.
        if (!focus->tabPressed(backwards))
            m_display.setFocus(Qt::TabFocusReason);
    });
    new PageViewLookUp(display);
    // Creating this object is enough to make the view accept drops, as its constructor sets up the
    // viewport. It is a child of the view, so the pointer kept in the paste callback stays good as
    // long as the view does.
    auto *insertion = new PageViewInsertion(display, m_context, m_objectActions->commands());
    m_commands->setPaste([insertion] { insertion->pasteClipboard(); });
    PageViewAccessible::attach(display);
}

// Defined here because the header only forward declares MouseDispatch, and the unique_ptr needs
// the complete type to delete it.
PageViewEditing::~PageViewEditing() = default;

// Joins what the event carries with what is kept between events: the click count set by the last
// press and the pressure set by the dispatcher callback. Both must be up to date before this is
// called. The windowPoint is filled with the position on the screen.
PointerEvent PageViewEditing::pointerEvent(QMouseEvent *event, QPointF viewPoint) const
{
    PointerEvent pointer;
    pointer.viewPoint = viewPoint;
    pointer.windowPoint = event->globalPosition();
    pointer.modifiers = event->modifiers();
    pointer.clickCount = m_clickCount;
    // Qt gives milliseconds, the tools get seconds: 2500 becomes 2.5.
    pointer.timestamp = double(event->timestamp()) / 1000;
    pointer.pressure = m_pressure;
    return pointer;
}

// True means the event was used here. Without a document nothing is. The right button is dealt
// with before the tool is looked at, so the context menu opens with the fine selection tool too.
bool PageViewEditing::handle(QMouseEvent *event, QPointF viewPoint)
{
    if (!m_display.document())
        return false;
    // The page is set before the menu opens, so that its commands already find the clicked page.
    if (event->type() == QEvent::MouseButtonPress && event->button() == Qt::RightButton) {
        // The menu's page commands act on the page clicked.
        m_context.setFirstPageInView(m_context.pageAtViewPoint(viewPoint));
        m_contextMenu->popup(event->globalPosition().toPoint());
        return true;
    }
    if (m_dispatch->toolState().paletteItemSelectsFine())
        return handleFine(event, viewPoint);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (event->button() != Qt::LeftButton)
            return false;
        // Qt sends the second press of a double click as MouseButtonDblClick in place of a press,
        // so a plain press gives 1 and the double click after it 2. The count must be set before
        // pointerEvent copies it.
        m_clickCount = event->type() == QEvent::MouseButtonDblClick ? m_clickCount + 1 : 1;
        m_display.setFocus(Qt::MouseFocusReason);
        m_dispatch->mouseDown(pointerEvent(event, viewPoint));
        // Asked only after mouseDown, since it is the press that starts the creation.
        if (m_dispatch->creation().isFreeHand()) {
            m_scribbleSampling.emplace();
            showScribblePreview();
        }
        break;
    case QEvent::MouseMove:
        if (event->buttons() == Qt::NoButton) {
            // Hover: the text tool shows the baseline it would sit on; the cursors follow too.
            const PointerEvent hover = pointerEvent(event, viewPoint);
            // Returns false although the dispatch has seen the move, so a hover is not taken from
            // the view.
            m_dispatch->mouseMoved(&hover);
            return false;
        }
        // A drag counts only if the dispatch has the button down; one whose press was not taken
        // here is left alone. The release below keeps the same rule.
        if (!event->buttons().testFlag(Qt::LeftButton) || !m_dispatch->mouseButtonIsDown())
            return false;
        // The order matters: scrolling moves the page inside the viewport, so the stroke's layer
        // is placed again before the drag step asks for redraws in viewport coordinates.
        autoscroll(event->position());
        placeScribblePreview();
        // Each tracker redraws what its step changed.
        m_dispatch->mouseDragged(pointerEvent(event, viewPoint));
        return true;
    case QEvent::MouseButtonRelease:
        if (event->button() != Qt::LeftButton || !m_dispatch->mouseButtonIsDown())
            return false;
        // The layer goes before mouseUp. Deleting it clears the QPointer, so redraws asked for
        // while the stroke is finished reach the overlay again and not the layer. With no stroke
        // the pointer is null and the delete does nothing.
        delete m_scribblePreview;
        m_dispatch->mouseUp(pointerEvent(event, viewPoint));
        // Kept until mouseUp has returned, so the sampling object also lives through the last step
        // of the stroke.
        m_scribbleSampling.reset();
        break;
    default:
        return false;
    }
    // Reached by presses and releases only, which redraw the whole overlay; moves have returned
    // above.
    m_overlay->update();
    return true;
}

// The counterpart of handle for the fine selection, with the same return values. Clicks are not
// counted: the second press of a double click is simply another press. Control is passed on for
// presses and hovers, but not for drags or the release.
bool PageViewEditing::handleFine(QMouseEvent *event, QPointF viewPoint)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (event->button() != Qt::LeftButton)
            return false;
        m_display.setFocus(Qt::MouseFocusReason);
        m_fine.press(viewPoint, event->modifiers().testFlag(Qt::ControlModifier));
        return true;
    case QEvent::MouseMove:
        if (event->buttons() == Qt::NoButton) {
            m_fine.hover(viewPoint, event->modifiers().testFlag(Qt::ControlModifier));
            return false;
        }
        // The fine tool's own button state is tested here, not that of the dispatch, as only
        // m_fine saw the press.
        if (!event->buttons().testFlag(Qt::LeftButton) || !m_fine.buttonIsDown())
            return false;
        autoscroll(event->position());
        m_fine.drag(viewPoint);
        return true;
    case QEvent::MouseButtonRelease:
        if (event->button() != Qt::LeftButton || !m_fine.buttonIsDown())
            return false;
        m_fine.release(viewPoint);
        return true;
    default:
        return false;
    }
}

void PageViewEditing::showScribblePreview()
{
    // Gives null when nothing is being created or the new item is no stroke; then no layer is made
    // and redraws stay with the overlay.
    const auto stroke = std::dynamic_pointer_cast<RZPDFStrokeImprint>(m_dispatch->creation().newCreateItem());
    if (!stroke)
        return;
    // The layer shares the stroke with the creation and does not copy it, so it paints the stroke
    // as it is at each repaint. From here on the context's redraw callback goes to the layer.
    m_scribblePreview = new ScribblePreview(m_display.viewport(), stroke);
    placeScribblePreview();
}

void PageViewEditing::placeScribblePreview()
{
    // Called for every left drag, also for tools without a layer; the test below ends those calls.
    const qsizetype index = m_dispatch->editingPage();
    const auto page = m_context.page(index);
    if (!m_scribblePreview || !page)
        return;
    // The left factor applies first: the page's origin is moved to its place in view space, then
    // the result is mapped to the viewport. With a page at (0, 850) in the view, its point (10,
    // 20) becomes (10, 870) before viewToViewport.
    m_scribblePreview->place(QTransform::fromTranslate(m_context.viewRectForPage(index).x(),
                                                       m_context.viewRectForPage(index).y())
                                 * m_display.viewToViewport(),
                             page->bounds());
}

void PageViewEditing::autoscroll(QPointF viewportPoint)
{
    // The sight follows a drag that leaves it, by as far as the pointer is outside.
    const QRectF sight = m_display.viewport()->rect();
    // In a viewport 800 wide, x = 815 gives 15, x = -10 gives -10 and x = 400 gives 0. The step
    // grows with the distance, and one is made for each move event, so a pointer held still
    // outside does not scroll on.
    const double dx = viewportPoint.x() < sight.left() ? viewportPoint.x() - sight.left()
        : viewportPoint.x() > sight.right()            ? viewportPoint.x() - sight.right()
                                                       : 0;
    const double dy = viewportPoint.y() < sight.top() ? viewportPoint.y() - sight.top()
        : viewportPoint.y() > sight.bottom()          ? viewportPoint.y() - sight.bottom()
                                                      : 0;
    if (dx != 0 || dy != 0)
        m_context.scrollBy({dx, dy});
}

void PageViewEditing::addPreviewAction()
{
    // The action is enabled only while there is something to preview. A disabled action does not
    // take its shortcut, so Space is then free for other uses.
    m_previewAttachments = new QAction(QCoreApplication::translate("PageViewEditing", "Quick Look"), this);
    m_previewAttachments->setShortcut(QKeySequence(Qt::Key_Space));
    // The view's own key only: an editor inside the view types its spaces.
    m_previewAttachments->setShortcutContext(Qt::WidgetShortcut);
    // Without a file attachment selected, the key previews the library panel's chosen cell.
    const auto update = [this] {
        m_previewAttachments->setEnabled(!selectedFileAttachments().isEmpty() || LibraryPanel::quickLookPanel());
    };
    // Called once by hand, because the signals below only report later changes.
    update();
    connect(&m_dispatch->selection(), &ObjectSelection::selectionChanged, m_previewAttachments, update);
    connect(&NotificationCenter::shared(), &NotificationCenter::libraryPreviewChoiceChanged, m_previewAttachments, update);
    connect(m_previewAttachments, &QAction::triggered, this, &PageViewEditing::togglePreviewPanel);
    // A widget shortcut works only for a widget the action was added to, while that widget has the
    // focus.
    m_display.addAction(m_previewAttachments);
}

void PageViewEditing::addEditTextAction()
{
    auto *edit = new QAction(QCoreApplication::translate("PageViewEditing", "Edit Text"), this);
    // Qt tells the main Return key from the Enter key of the number pad, so both are listed.
    edit->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    edit->setShortcutContext(Qt::WidgetShortcut);
    // Only with one text box selected: otherwise Return is not the view's to take.
    const auto update = [this, edit] { edit->setEnabled(m_dispatch->selection().hasSingleTextItemSelected()); };
    update();
    connect(&m_dispatch->selection(), &ObjectSelection::selectionChanged, edit, update);
    // Return opens the selected text box for typing, as a click in its middle does.
    connect(edit, &QAction::triggered, this, [this] {
        // The document is tested here because the action's enabled state looks at the selection
        // alone. The selection test also ensures that last() below has an item to return.
        const ObjectSelection &selection = m_dispatch->selection();
        const auto document = m_context.document();
        if (!selection.hasSingleTextItemSelected() || !document)
            return;
        const auto box = selection.items().last();
        // No mouse event is behind the key, so an empty PointerEvent is passed. The point is the
        // middle of the box: bounds from (100, 40) to (300, 80) give (200, 60).
        m_context.assignViews(box, document->pageIndexOfImprint(*box), box->geometry().bounds().center(), PointerEvent{});
    });
    m_display.addAction(edit);
}

// The result can be shorter than the selection, even empty: other kinds of object, and attachments
// without a file, are left out.
QList<std::shared_ptr<QBPDFFile>> PageViewEditing::selectedFileAttachments() const
{
    QList<std::shared_ptr<QBPDFFile>> files;
    for (const auto &item : m_dispatch->selection().items()) {
        const auto annotation = item->kind() == ImprintKind::fileAttachment
            ? std::dynamic_pointer_cast<QBPDFAnnotationFileAttachment>(item->pdfImprint())
            : nullptr;
        if (annotation && annotation->file())
            files.append(annotation->file());
    }
    return files;
}

// One call either closes or opens, never both: while a preview is still open, the current
// selection is not looked at.
void PageViewEditing::togglePreviewPanel()
{
    // Previews delete themselves when closed, which leaves null pointers in the list. Without this
    // step they would count as open, and the next toggle would open nothing.
    m_previews.removeAll(nullptr);
    if (!m_previews.isEmpty()) {
        for (const auto &preview : std::as_const(m_previews))
            preview->close();
        m_previews.clear();
        return;
    }
    const auto files = selectedFileAttachments();
    if (files.isEmpty()) {
        // With neither an attachment nor a panel there is nothing to do, and the call ends
        // quietly.
        if (LibraryPanel *panel = LibraryPanel::quickLookPanel())
            panel->toggleChosenPreview();
        return;
    }
    for (const auto &file : files) {
        // A file whose data cannot be had still gets its dialog, with empty bytes. The view is the
        // parent, so previews left open go with it.
        auto *preview = new AttachmentPreviewDialog(m_display.renderer(), file->fileName(), file->data().value_or(QByteArray()),
                                                    &m_display);
        preview->setAttribute(Qt::WA_DeleteOnClose);
        preview->show();
        m_previews.append(preview);
    }
}
