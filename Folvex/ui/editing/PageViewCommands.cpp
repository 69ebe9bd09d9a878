/*
 * Builds the edit and tool actions of a page view and runs them on the document, the view's
 * selection or the text field with the focus. Apart from Undo and Redo, an edit action picks its
 * receiver when it is triggered, and m_changed runs once the command is done. The conditions sit
 * in the can methods, which updateActions reads as a menu opens and several commands check again,
 * because a key can trigger them with no menu open. Tool actions only pass their number to
 * MouseDispatch; the check marks follow from ToolState's changed signal.
 */
#include "ui/editing/PageViewCommands.h"

#include "model/commands/ObjectEditCommands.h"
#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "model/view/CommandValidation.h"
#include "model/view/editing/CopyBuffer.h"
#include "model/view/editing/MouseDispatch.h"
#include "model/view/editing/PageViewContext.h"
#include "model/view/tools/ToolRegistry.h"
#include "services/pageview/FineSelectionTool.h"
#include "ui/editing/PageViewClipboard.h"
#include "ui/pageview/RZPDFDocDisplay.h"
#include "ui/window/CommandItems.h"

#include <QBPDFKit/page/QBPDFTextRun.h>
#include <QBPDFKit/support/UndoManager.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMenu>

using namespace Qt::StringLiterals;

namespace {

// The texts of the step names the commands register.
struct StepName
{
    const char *key;
    const char *text;
};
// A step registered under a key missing here shows that key itself in the Undo and Redo titles, so
// a new internal step name needs a row.
constexpr StepName kStepNames[] = {
    {"FolvexMenuMove", QT_TRANSLATE_NOOP("PageViewCommands", "Move")},
    {"FolvexMenuScale", QT_TRANSLATE_NOOP("PageViewCommands", "Resize")},
    {"FolvexMenuDuplicate", QT_TRANSLATE_NOOP("PageViewCommands", "Duplicate")},
    {"FolvexMenuDelete", QT_TRANSLATE_NOOP("PageViewCommands", "Delete")},
    {"FolvexMenuCut", QT_TRANSLATE_NOOP("PageViewCommands", "Cut")},
    {"FolvexMenuEditImage", QT_TRANSLATE_NOOP("PageViewCommands", "Edit Image")},
    {"MenuMoveToFront", QT_TRANSLATE_NOOP("PageViewCommands", "Bring to Front")},
    {"MenuMoveForward", QT_TRANSLATE_NOOP("PageViewCommands", "Bring Forward")},
    {"MenuMoveBackward", QT_TRANSLATE_NOOP("PageViewCommands", "Send Backward")},
    {"MenuMoveToBack", QT_TRANSLATE_NOOP("PageViewCommands", "Send to Back")},
    {"FolvexContextMenuArrange", QT_TRANSLATE_NOOP("PageViewCommands", "Arrange")},
    {"MenuLock", QT_TRANSLATE_NOOP("PageViewCommands", "Lock")},
    {"MenuUnlockAll", QT_TRANSLATE_NOOP("PageViewCommands", "Unlock All")},
    {"FolvexMenuSetColor", QT_TRANSLATE_NOOP("PageViewCommands", "Set Colour")},
    {"FolvexMenuSetLineWidth", QT_TRANSLATE_NOOP("PageViewCommands", "Set Line Width")},
    {"FolvexMenuPaste", QT_TRANSLATE_NOOP("PageViewCommands", "Paste")},
    {"MenuAlign", QT_TRANSLATE_NOOP("PageViewCommands", "Align")},
    {"KeyNudgeLeft", QT_TRANSLATE_NOOP("PageViewCommands", "Nudge Left")},
    {"KeyNudgeRight", QT_TRANSLATE_NOOP("PageViewCommands", "Nudge Right")},
    {"KeyNudgeUp", QT_TRANSLATE_NOOP("PageViewCommands", "Nudge Up")},
    {"KeyNudgeDown", QT_TRANSLATE_NOOP("PageViewCommands", "Nudge Down")},
};

// Searches the table from the top and translates the first match. An empty name matches no row and
// comes back empty, which undoTitle relies on.
QString stepText(const QString &actionName)
{
    for (const StepName &name : kStepNames)
        if (actionName == QLatin1StringView(name.key))
            return QCoreApplication::translate("PageViewCommands", name.text);
    // Other steps are named in words already.
    return actionName;
}

} // namespace

PageViewCommands::PageViewCommands(RZPDFDocDisplay &display, MouseDispatch &dispatch, FineSelectionTool &fine,
                                   ObjectEditCommands &objects, std::function<void()> changed)
    : QObject(&display), m_display(display), m_dispatch(dispatch), m_fine(fine), m_objects(objects),
      m_changed(std::move(changed)), m_tools(new QActionGroup(this))
{
    makeEditActions();
    makeToolActions();
}

QString PageViewCommands::undoTitle(const QString &verb, const QString &actionName)
{
    const QString text = stepText(actionName);
    // The verb and step go through a translated pattern so that a language can order them its own
    // way: "Redo" with "FolvexMenuSetColor" gives "Redo Set Colour".
    return text.isEmpty() ? verb : tr("%1 %2").arg(verb, text);
}

// Makes an action owned by this object whose trigger runs the command and then m_changed, even
// when the command found nothing to do.
QAction *PageViewCommands::add(const QString &title, const QList<QKeySequence> &keys, std::function<void()> command)
{
    auto *action = new QAction(title, this);
    action->setShortcuts(keys);
    // The whole window: a field that types takes its own keys first.
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, [this, command = std::move(command)] {
        command();
        m_changed();
    });
    // A shortcut works only for an action that belongs to a widget, so the view holds it whether
    // or not a menu shows it.
    m_display.addAction(action);
    return action;
}

void PageViewCommands::makeEditActions()
{
    // Wraps a view command so that the focus is looked up at each trigger, not when the action is
    // made. With a text field in focus the field gets the key and the view command does not run.
    const auto forTextField = [this](QKeySequence::StandardKey key, std::function<void()> viewCommand) {
        return [this, key, viewCommand = std::move(viewCommand)] {
            if (QWidget *field = textField())
                sendKey(field, key);
            else if (viewCommand)
                viewCommand();
        };
    };
    // Undo and Redo are not wrapped: triggered from the menu, they step the document's undo
    // manager even while a text field has the focus.
    m_actions.undo = add(tr("Undo"), {QKeySequence::Undo}, [this] { undoStep(false); });
    m_actions.redo = add(tr("Redo"), {QKeySequence(u"Ctrl+Shift+Z"_s)}, [this] { undoStep(true); });
    m_actions.cut = add(tr("Cut"), {QKeySequence::Cut}, forTextField(QKeySequence::Cut, [this] { cut(); }));
    m_actions.copy = add(tr("Copy"), {QKeySequence::Copy}, forTextField(QKeySequence::Copy, [this] { copy(); }));
    // m_paste is tested when the action fires, because setPaste can only be called after the
    // constructor has made this action.
    m_actions.paste = add(tr("Paste"), {QKeySequence::Paste}, forTextField(QKeySequence::Paste, [this] {
                                 if (m_paste)
                                     m_paste();
                             }));
    m_actions.deleteSelection = add(tr("Delete"), {QKeySequence::Delete, QKeySequence(Qt::Key_Backspace)},
                                    forTextField(QKeySequence::Delete, [this] { deleteSelection(); }));
    m_actions.selectAll = add(tr("Select All"), {QKeySequence::SelectAll},
                              forTextField(QKeySequence::SelectAll, [this] { selectAll(); }));
    CommandItems::name({{m_actions.cut, "cut:"}, {m_actions.copy, "copy:"}, {m_actions.paste, "paste:"},
                 {m_actions.deleteSelection, "delete:"}, {m_actions.selectAll, "selectAll:"}});
}

void PageViewCommands::makeToolActions()
{
    for (const ToolDescriptor &tool : ToolRegistry::tools()) {
        // A tool with an empty label gets no action; addToolItems skips the same tools when it
        // lists them without a view.
        if (*tool.label == '\0')
            continue;
        // An action created with a QActionGroup as its parent joins that group, which is how
        // tools() and the loops over m_tools find it.
        auto *action = new QAction(QCoreApplication::translate("ToolRegistry", tool.label), m_tools);
        action->setCheckable(true);
        action->setChecked(tool.number == m_dispatch.toolState().paletteState());
        action->setShortcut(QKeySequence(QString::fromLatin1(tool.shortcut)));
        // Narrower than the edit commands' window context: a tool key acts only while the view or
        // one of its children has the focus, not from elsewhere in the window.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        action->setData(tool.number);
        action->setObjectName(CommandValidation::toolActionName(tool.number));
        // Connected to triggered, which setChecked does not emit, so the check marks set by the
        // handler below do not choose the tool a second time.
        connect(action, &QAction::triggered, this, [this, state = tool.number] { m_dispatch.setPaletteItem(state); });
        m_display.addAction(action);
    }
    // The tools also change from the views themselves (after an object is made, say).
    connect(&m_dispatch.toolState(), &ToolState::changed, this, [this](int, int state) {
        for (QAction *action : m_tools->actions())
            action->setChecked(action->data().toInt() == state);
        // The fine selection belongs to its tools alone; cleared here, it does not outlive a
        // change to another tool.
        if (!m_dispatch.toolState().paletteItemSelectsFine())
            m_fine.clear();
    });
}

// Runs as a menu opens, and enableActions undoes the disabling when it closes.
void PageViewCommands::updateActions()
{
    const auto document = m_display.document();
    // Null without a document, so the tests below turn Undo and Redo off and leave them with the
    // bare verb as title.
    const qbpdf::UndoManager *undo = document ? &document->undoManager() : nullptr;
    m_actions.undo->setEnabled(undo && undo->canUndo());
    m_actions.undo->setText(undoTitle(tr("Undo"), undo && undo->canUndo() ? undo->undoActionName() : QString()));
    m_actions.redo->setEnabled(undo && undo->canRedo());
    m_actions.redo->setText(undoTitle(tr("Redo"), undo && undo->canRedo() ? undo->redoActionName() : QString()));
    // A focused text field turns on all five clipboard and selection commands whatever the view
    // has selected, since they will go to the field.
    const bool typing = textField() != nullptr;
    m_actions.cut->setEnabled(typing || canCut());
    m_actions.paste->setEnabled(typing || (m_paste && canPaste()));
    m_actions.copy->setEnabled(typing || canCopy());
    m_actions.deleteSelection->setEnabled(typing || canDelete());
    m_actions.selectAll->setEnabled(typing || canSelectAll());
    const bool pages = document && document->pageCount() > 0;
    for (QAction *tool : m_tools->actions())
        tool->setEnabled(pages);
}

// The order of the Edit menu, with null standing for a separator; callers must test each entry
// before using it.
QList<QAction *> PageViewCommands::editActions() const
{
    return {m_actions.undo, m_actions.redo,           nullptr, m_actions.cut,      m_actions.copy,
            m_actions.paste, m_actions.deleteSelection, nullptr, m_actions.selectAll};
}

// A disabled action ignores its shortcut, so anything updateActions turned off would keep its key
// dead until the next menu opened. Titles are left as they are.
void PageViewCommands::enableActions()
{
    for (QAction *action : editActions() + m_tools->actions())
        if (action)
            action->setEnabled(true);
}

void PageViewCommands::addEditItems(QMenu *edit, PageViewCommands *commands)
{
    if (!commands) {
        // Same order as editActions, with an empty title in place of its null; a change to one
        // list needs the same change in the other.
        for (const QString &title : {tr("Undo"), tr("Redo"), QString(), tr("Cut"), tr("Copy"), tr("Paste"),
                                     tr("Delete"), QString(), tr("Select All")})
            if (title.isEmpty())
                edit->addSeparator();
            else
                edit->addAction(title)->setEnabled(false);
        return;
    }
    for (QAction *action : commands->editActions())
        if (action)
            edit->addAction(action);
        else
            edit->addSeparator();
    // The commands object is the receiver, so Qt drops these connections when it is destroyed,
    // even if the menu lives on.
    connect(edit, &QMenu::aboutToShow, commands, &PageViewCommands::updateActions);
    connect(edit, &QMenu::aboutToHide, commands, &PageViewCommands::enableActions);
}

void PageViewCommands::addToolItems(QMenu *tools, PageViewCommands *commands)
{
    if (!commands) {
        for (const ToolDescriptor &tool : ToolRegistry::tools())
            if (*tool.label != '\0')
                tools->addAction(QCoreApplication::translate("ToolRegistry", tool.label))->setEnabled(false);
        return;
    }
    tools->addActions(commands->m_tools->actions());
    connect(tools, &QMenu::aboutToShow, commands, &PageViewCommands::updateActions);
    connect(tools, &QMenu::aboutToHide, commands, &PageViewCommands::enableActions);
}

// Takes the focus widget for a text field when it accepts input-method text. The view itself is
// ruled out first, and so is a widget of another window, whose typing these commands must leave
// alone.
QWidget *PageViewCommands::textField() const
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus || focus == &m_display || focus->window() != m_display.window())
        return nullptr;
    return focus->testAttribute(Qt::WA_InputMethodEnabled) ? focus : nullptr;
}

void PageViewCommands::sendKey(QWidget *field, QKeySequence::StandardKey key)
{
    // The list is empty where the platform has no key for the command, and first() needs an entry.
    // Only the first key of the first binding is sent, such as Ctrl+C for Copy.
    const QList<QKeySequence> bindings = QKeySequence::keyBindings(key);
    if (bindings.isEmpty())
        return;
    const QKeyCombination combination = bindings.first()[0];
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(type, combination.key(), combination.keyboardModifiers());
        // sendEvent delivers before it returns, so the event can live on the stack.
        QApplication::sendEvent(field, &event);
    }
}

void PageViewCommands::undoStep(bool redo)
{
    const auto document = m_display.document();
    if (!document)
        return;
    qbpdf::UndoManager &undo = document->undoManager();
    redo ? undo.redo() : undo.undo();
}

// Tests the same three sources as copy(), in the same order; a new source has to be added to both.
bool PageViewCommands::canCopy() const
{
    return m_dispatch.hasTextSelection() || hasCopyableRectangle() || copyablePage();
}

bool PageViewCommands::hasCopyableRectangle() const
{
    // A drawn rectangle counts only while the rectangle tool is chosen; under another tool it does
    // not get in the way of copying objects.
    return m_dispatch.toolState().paletteItemSelectsRect() && m_dispatch.band().hasSelectionRect();
}

std::shared_ptr<RZPDFPage> PageViewCommands::copyablePage() const
{
    const auto document = m_display.document();
    const qsizetype index = m_dispatch.editingPage();
    // The editing page may be negative or past the end, so the index is checked against the
    // document before the page is fetched.
    const auto page = document && index >= 0 && index < document->pageCount() ? document->pageAtIndex(index) : nullptr;
    return page && m_dispatch.selection().hasCopyableSelection(*page) ? page : nullptr;
}

// Tries selected text, then the rectangle, then the selected objects, and stops at the first that
// applies. The clipboard is written last in each branch, so a copy that yields nothing leaves its
// contents in place.
bool PageViewCommands::copy()
{
    CopyBuffer &buffer = CopyBuffer::shared();
    if (m_dispatch.hasTextSelection()) {
        // The shared buffer holds the objects of an earlier copy. It is emptied so that it does
        // not keep objects the clipboard no longer offers.
        buffer.clear();
        QGuiApplication::clipboard()->setMimeData(PageViewClipboard::textData(m_dispatch.textSelection().selectedRuns()).release());
        return true;
    }
    if (hasCopyableRectangle()) {
        // The rectangle lies on the first page in view; an empty one copies nothing.
        const auto document = m_display.document();
        const qsizetype index = m_dispatch.context().firstPageInView();
        const auto page = document && index >= 0 && index < document->pageCount() ? document->pageAtIndex(index) : nullptr;
        auto data = page ? PageViewClipboard::rectangleData(page, m_dispatch.band().selectionRect()) : nullptr;
        // Returns before the buffer is cleared, so a failed rectangle copy keeps the earlier
        // objects. It does not fall through to the object selection either.
        if (!data)
            return false;
        buffer.clear();
        QGuiApplication::clipboard()->setMimeData(data.release());
        return true;
    }
    if (const auto page = copyablePage();
        page && buffer.copyObjects(*page, m_dispatch.selection(), m_display.document())) {
        // copyObjects must have filled the buffer by now, because the payload is made from the
        // buffer's items. The clipboard takes ownership of the released data.
        QGuiApplication::clipboard()->setMimeData(PageViewClipboard::objectsData(buffer.items()).release());
        return true;
    }
    return false;
}

bool PageViewCommands::canPaste() const
{
    const auto document = m_display.document();
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    // Any format at all is enough here; what can be made of it is left to the m_paste callback.
    return document && document->permissions().canModify() && data && !data->formats().isEmpty();
}

// Under a fine selection tool only that tool's object counts. Otherwise one locked item among the
// selected objects blocks the whole deletion, and the form-filling tool deletes no objects.
bool PageViewCommands::canDelete() const
{
    if (m_dispatch.toolState().paletteItemSelectsFine())
        return m_fine.selectedInteractable() != nullptr;
    const ObjectSelection &selection = m_dispatch.selection();
    return selection.hasSelection() && !selection.containsLockedItem()
        && !m_dispatch.toolState().paletteItemFillsFormAndSelectsText();
}

void PageViewCommands::deleteSelection()
{
    const auto document = m_display.document();
    if (!document || !canDelete())
        return;
    if (m_dispatch.toolState().paletteItemSelectsFine()) {
        m_fine.deleteSelected();
        return;
    }
    m_objects.deleteSelection();
}

// Asks for more than canDelete: permission to assemble the document, no selected text, and at
// least one object that can be copied. With three objects selected and one of them copyable, Cut
// is allowed.
bool PageViewCommands::canCut() const
{
    // Text of the page is only copied; the fine selection's objects are not copied.
    const auto document = m_display.document();
    return document && document->permissions().canAssembleDocument() && !m_dispatch.hasTextSelection()
        && !m_dispatch.toolState().paletteItemSelectsFine() && canDelete() && copyablePage();
}

void PageViewCommands::cut()
{
    if (!canCut())
        return;
    // The highlighter's marks are never copied, yet Cut takes them off with the rest.
    copy();
    // The step name is a key of kStepNames, so the menu then reads "Undo Cut" instead of "Undo
    // Delete".
    m_objects.deleteSelection(u"FolvexMenuCut"_s);
}

bool PageViewCommands::canSelectAll() const
{
    const auto document = m_display.document();
    const qsizetype index = m_dispatch.editingPage();
    if (!document || index < 0 || index >= document->pageCount())
        return false;
    // The form-filling tool selects text, so it is allowed on a page without objects; the other
    // tools need at least one.
    return m_dispatch.toolState().paletteItemFillsFormAndSelectsText() || document->pageAtIndex(index)->hasImprints();
}

void PageViewCommands::selectAll()
{
    if (!canSelectAll())
        return;
    if (m_dispatch.toolState().paletteItemFillsFormAndSelectsText()) {
        m_dispatch.textSelection().selectAllText();
        return;
    }
    // canSelectAll has checked the document and the page index, which is what makes these
    // unguarded dereferences valid.
    m_dispatch.selection().select(*m_display.document()->pageAtIndex(m_dispatch.editingPage())->imprints());
}
