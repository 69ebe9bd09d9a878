/*
 * Builds the actions for editing page objects once, in the constructor, and hands what they do to
 * one `ObjectEditCommands` built on the dispatch's selection and tool state. `m_items` holds the
 * menu's order, with null standing for a separator, and `addToMenu` walks it to fill a menu and
 * hang the submenus in place. `validate` enables the items as the menu opens, and they are enabled
 * again as it closes so that their shortcuts keep working. A command can therefore be triggered
 * when its item would have been greyed out, and has to cope with a missing document, page or
 * selection.
 */
#include "ui/editing/PageObjectActions.h"

#include "model/commands/ImageObjectCommands.h"
#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "model/view/editing/MouseDispatch.h"
#include "model/view/editing/PageViewContext.h"
#include "model/view/editing/SnapEngine.h"
#include "ui/editing/ImageToolDialog.h"
#include "platform/RZLocalizedString.h"
#include "platform/UserDefaults.h"
#include "ui/pageview/RZPDFDocDisplay.h"
#include "ui/window/CommandItems.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Indexed by the integer value of `Arrangement`, so the order here must follow the enumerators.
// The strings are only marked for translation here; `arrangementTitle` looks them up when called,
// and the context named here must stay the class name that its `tr` uses.
const char *const kTitles[] = {
    QT_TRANSLATE_NOOP("PageObjectActions", "Bring to Front"), QT_TRANSLATE_NOOP("PageObjectActions", "Bring Forward"),
    QT_TRANSLATE_NOOP("PageObjectActions", "Send Backward"), QT_TRANSLATE_NOOP("PageObjectActions", "Send to Back"),
};

} // namespace

// The order of the `add` calls is the order of the menu. The first four entries of
// `m_selectionActions` must stay the restacking actions, because the naming below and `addToMenu`
// find them by index.
PageObjectActions::PageObjectActions(RZPDFDocDisplay &display, PageViewContext &context, MouseDispatch &dispatch,
                                     std::function<void()> changed)
    : QObject(&display), m_display(display), m_context(context), m_dispatch(dispatch), m_changed(std::move(changed)),
      m_commands(context, dispatch.selection(), dispatch.toolState())
{
    using Arrangement = ObjectEditCommands::Arrangement;
    // Parallel to `kTitles`: entry 0 pairs Bring to Front with Ctrl+Shift+], and entry 3 pairs
    // Send to Back with Ctrl+Shift+[.
    const QKeySequence keys[] = {QKeySequence(u"Ctrl+Shift+]"_s), QKeySequence(u"Ctrl+]"_s),
                                 QKeySequence(u"Ctrl+["_s), QKeySequence(u"Ctrl+Shift+["_s)};
    for (int i = 0; i < 4; ++i)
        m_selectionActions.append(add(arrangementTitle(Arrangement(i)), keys[i], [this, i] {
            m_commands.arrangeSelection(Arrangement(i));
        }));
    // Named by their actions: the one rule set validates them, and the context menu finds them.
    CommandItems::name({{m_selectionActions[0], "moveToFront:"}, {m_selectionActions[1], "moveForward:"},
                 {m_selectionActions[2], "moveBackward:"}, {m_selectionActions[3], "moveToBack:"}});
    // These two calls add nothing to `m_items`: the align actions reach the menu as submenus, and
    // the nudges live on the view alone.
    makeAlignActions();
    makeNudgeActions();
    // A null entry becomes a separator, so code that walks `m_items` has to test for null.
    m_items.append(nullptr);
    m_selectionActions.append(add(tr("Duplicate"), QKeySequence(u"Ctrl+D"_s), [this] {
        m_commands.duplicateSelection();
    }));
    m_selectionActions.append(add(tr("Lock"), QKeySequence(u"Ctrl+L"_s), [this] { m_commands.lockSelection(); }));
    m_unlockAll = add(tr("Unlock All"), QKeySequence(u"Ctrl+Alt+L"_s), [this] { m_commands.unlockAll(); });
    // Made with an empty command because the real handler needs the finished action: it captures
    // `merge` to pass on the title the item shows. Reset Tab Order, Delete Note and New Link from
    // Selection follow the same pattern.
    QAction *merge = add(tr("Merge into Page"), {}, {});
    connect(merge, &QAction::triggered, this, [this, merge] { m_commands.mergeSelection(merge->text()); });
    m_selectionActions.append(merge);
    // Checked while the last selected text box wraps; choosing it turns wrapping the other way
    // for every selected text box.
    m_wrap = add(tr("Wrap Text"), {}, [this] {
        // The new value comes from the selection and not from the action's check mark, which Qt
        // has already flipped by now. Without a shown value, `value_or(false)` gives false and
        // wrapping is turned on.
        m_commands.setStyleOfSelection(StyleProperties::textWrap(),
                                       std::optional(!m_commands.shownValue(StyleProperties::textWrap()).value_or(false)));
    });
    m_wrap->setCheckable(true);
    // Has to run before more is appended to `m_selectionActions`. The list holds seven actions
    // here: four for restacking, then Duplicate, Lock and Merge, so `last()` is Merge and `size()
    // - 2` is index 5, Lock.
    CommandItems::name({{m_selectionActions.last(), "mergeImprintIntoPage:"}, {m_unlockAll, "unlockAll:"},
                 {m_selectionActions[m_selectionActions.size() - 2], "lockSelection:"}, {m_wrap, "makeWrap:"}});
    m_items.append(nullptr);
    m_selectionActions.append(add(tr("Stroke Colour…"), {}, [this] { chooseColor(false); }));
    m_selectionActions.append(add(tr("Fill Colour…"), {}, [this] { chooseColor(true); }));
    m_noFill = add(tr("No Fill"), {}, [this] {
        // An empty optional stands for no colour at all, which differs from a fully transparent
        // one.
        m_commands.setStyleOfSelection(StyleProperties::fillColor(), std::optional<QBPDFColor>());
    });
    m_selectionActions.append(m_noFill);
    // Made without `add`, so the widths are neither in `m_items` nor on the view; `addToMenu` puts
    // them in a submenu after No Fill. They must call `m_changed` themselves, since `add` is what
    // does so for the others.
    for (const double width : {0.5, 1.0, 2.0, 4.0, 8.0}) {
        auto *choice = new QAction(tr("%1 pt").arg(width), this);
        connect(choice, &QAction::triggered, this, [this, width] {
            m_commands.setStyleOfSelection(StyleProperties::strokeWidth(), std::optional(width));
            m_changed();
        });
        m_widths.append(choice);
    }
    m_items.append(nullptr);
    // Also the editing bar's button while one picture is selected, found by this name.
    m_expandImage = add(tr("Expand Image…"), {}, [this] { expandImage(); });
    m_expandImage->setObjectName(u"expandImage:"_s);
    const std::pair<ImageToolDialog::Tool, QString> tools[] = {{ImageToolDialog::Tool::Crop, u"cropImage:"_s},
                                                               {ImageToolDialog::Tool::Adjust, u"adjustImage:"_s},
                                                               {ImageToolDialog::Tool::Resample, u"resampleImage:"_s},
                                                               {ImageToolDialog::Tool::MakeTransparent,
                                                                u"makeTransparent:"_s},
                                                               {ImageToolDialog::Tool::DeskewAndAdjust,
                                                                u"deskewAndAdjustImage:"_s}};
    // `tool` is captured by value because the array is gone once the constructor returns.
    for (const auto &[tool, name] : tools) {
        QAction *action = add(ImageToolDialog::title(tool) + u"…"_s, {}, [this, tool] { openImageTool(tool); });
        action->setObjectName(name);
        m_imageTools.append(action);
    }
    m_items.append(nullptr);
    // Actions in `m_pageActions` need a changeable document and an editing page, but no selection.
    m_pageActions.append(add(tr("Place Library Item…"), {}, [this] { placeFromFile(false); }));
    m_pageActions.append(add(tr("Place Stamp…"), {}, [this] { placeFromFile(true); }));
    m_pageActions.append(add(tr("Place Line"), {}, [this] { report(m_commands.placeShape(ObjectEditCommands::Shape::line)); }));
    m_pageActions.append(add(tr("Place Rectangle"), {}, [this] {
        report(m_commands.placeShape(ObjectEditCommands::Shape::rectangle));
    }));
    m_items.append(nullptr);
    QAction *tabOrder = add(tr("Reset Tab Order"), {}, {});
    connect(tabOrder, &QAction::triggered, this, [this, tabOrder] { m_commands.resetTabOrder(tabOrder->text()); });
    m_pageActions.append(tabOrder);
    tabOrder->setObjectName(u"resetTabOrder:"_s);
    // Opens (or closes) the note window of the first selected annotation.
    add(tr("Edit Note"), {}, [this] {
        // `validate` does not touch the note and link actions, so the selection is tested here
        // before `first()`, which must not be called on an empty list.
        if (hasSelection())
            m_context.showNote(m_dispatch.selection().items().first());
    })->setObjectName(u"editNote:"_s);
    QAction *deleteNote = add(tr("Delete Note"), {}, {});
    connect(deleteNote, &QAction::triggered, this, [this, deleteNote] {
        m_commands.deleteNoteOfSelection(deleteNote->text());
    });
    deleteNote->setObjectName(u"deleteNote:"_s);
    QAction *link = add(tr("New Link from Selection"), {}, {});
    connect(link, &QAction::triggered, this, [this, link] { m_dispatch.addLinkFromSelection(link->text()); });
    link->setObjectName(u"addLinkFromSelection:"_s);
    m_pageActions.append(add(tr("Reset Form…"), {}, [this] { resetForm(); }));
}

void PageObjectActions::resetForm()
{
    // What is typed into an open field counts before the question.
    m_context.resignViews();
    QMessageBox ask(QMessageBox::Warning, RZLocalizedString("RESET_FORM_ALERT_TITLE"),
                    RZLocalizedString("RESET_FORM_ALERT_TITLE"), QMessageBox::NoButton, &m_display);
    ask.setInformativeText(RZLocalizedString("RESET_FORM_ALERT_MESSAGE"));
    QPushButton *reset = ask.addButton(RZLocalizedString("RESET_FORM_ALERT_DEFAULT_BUTTON"), QMessageBox::AcceptRole);
    ask.addButton(QMessageBox::Cancel);
    ask.setDefaultButton(reset);
    ask.setWindowModality(Qt::WindowModal);
    ask.exec();
    // Cancelling or closing the box leaves another button, or none, as the clicked one, and the
    // form stays as it is.
    if (ask.clickedButton() == reset)
        m_commands.resetForm();
}

void PageObjectActions::makeAlignActions()
{
    using Alignment = Arrangers::Alignment;
    const std::pair<QString, Alignment> aligns[] = {
        {tr("Left Edges"), Alignment::left},           {tr("Right Edges"), Alignment::right},
        {tr("Top Edges"), Alignment::top},             {tr("Bottom Edges"), Alignment::bottom},
        {tr("Centres Across"), Alignment::horizontal}, {tr("Centres Down"), Alignment::vertical},
    };
    // The counterpart of `add` for submenu entries: it runs the command and then `m_changed`, but
    // sets no shortcut and leaves `m_items` alone, so the entries don't also turn up in the main
    // menu.
    const auto make = [this](const QString &title, std::function<void()> command) {
        auto *action = new QAction(title, this);
        connect(action, &QAction::triggered, this, [this, command = std::move(command)] {
            command();
            m_changed();
        });
        return action;
    };
    for (const auto &[title, alignment] : aligns)
        m_aligns.append(make(title, [this, alignment] { m_commands.alignSelection(alignment); }));
    m_distributes.append(make(tr("Horizontally"), [this] {
        m_commands.distributeSelection(Arrangers::Axis::horizontal);
    }));
    m_distributes.append(make(tr("Vertically"), [this] { m_commands.distributeSelection(Arrangers::Axis::vertical); }));
}

// Makes eight actions, one plain and one with Shift for each arrow key. They are not in `m_items`,
// so opening the menu never disables them; `nudge` decides at each press what the key does.
void PageObjectActions::makeNudgeActions()
{
    struct Arrow
    {
        Qt::Key key;
        // The step of a plain press. Up is +1 in y, so y grows upwards here, unlike in widget
        // coordinates.
        float x, y;
        // Passed to the nudge command as its action key, the same for the plain and the Shift
        // press.
        const char *name;
        void (RZPDFDocDisplay::*scroll)();
    };
    const Arrow arrows[] = {
        {Qt::Key_Left, -1, 0, "KeyNudgeLeft", &RZPDFDocDisplay::scrollLineLeft},
        {Qt::Key_Right, 1, 0, "KeyNudgeRight", &RZPDFDocDisplay::scrollLineRight},
        {Qt::Key_Up, 0, 1, "KeyNudgeUp", &RZPDFDocDisplay::scrollLineUp},
        {Qt::Key_Down, 0, -1, "KeyNudgeDown", &RZPDFDocDisplay::scrollLineDown},
    };
    for (const Arrow &arrow : arrows) {
        // Shift multiplies the step by ten: Shift+Left nudges by 1 × -1 × 10 = -10 in x and 0 in
        // y.
        for (const float times : {1.0f, 10.0f}) {
            auto *action = new QAction(this);
            action->setShortcut(times > 1 ? QKeySequence(Qt::ShiftModifier | arrow.key) : QKeySequence(arrow.key));
            // Only while the view itself has the keyboard: editors and fields keep their arrows.
            action->setShortcutContext(Qt::WidgetShortcut);
            // Captures a copy of `arrow`, since the table is local and the action outlives it.
            connect(action, &QAction::triggered, this, [this, arrow, times] {
                nudge(arrow.x * times, arrow.y * times, QString::fromLatin1(arrow.name), arrow.scroll);
            });
            m_display.addAction(action);
        }
    }
}

// Takes one of three paths by what the command reports. The shortcut has already consumed the key
// press, so the view's own scrolling has to be called from here when there is nothing to move.
void PageObjectActions::nudge(float x, float y, const QString &actionKey, void (RZPDFDocDisplay::*scroll)())
{
    switch (m_commands.nudgeSelection(x, y, actionKey)) {
    case ObjectEditCommands::Nudge::moved:
        flashGuides();
        m_changed();
        break;
    case ObjectEditCommands::Nudge::refused:
        QApplication::beep();
        break;
    case ObjectEditCommands::Nudge::nothingToMove:
        // The rubber band comes first, and the view scrolls only when there was none to move.
        // Scrolling ignores the step size, so Shift+arrow scrolls by one line too.
        if (!m_dispatch.nudgeSelectionRect(x, y))
            (m_display.*scroll)();
        break;
    }
}

void PageObjectActions::flashGuides()
{
    SnapEngine &snap = m_dispatch.snap();
    const ObjectSelection &selection = m_dispatch.selection();
    snap.flashGuides(selection.items(), selection.selectionBoundsRectanglePrecise(), m_context,
                     m_context.firstPageInView());
    // A later nudge replaces the flash and its own timer ends it; a drag shows its own guides.
    const int flash = ++m_flashes;
    QTimer::singleShot(SnapEngine::kFlashMilliseconds, this, [this, flash] {
        if (flash == m_flashes && !m_dispatch.snap().hasGuides())
            m_dispatch.snap().eraseShownGuides(m_context);
    });
}

QString PageObjectActions::arrangementTitle(ObjectEditCommands::Arrangement arrangement)
{
    return tr(kTitles[int(arrangement)]);
}

// Puts the action on the view as well as in `m_items`, so its shortcut works in the view's window
// without a menu having been opened. `m_changed` is called after the command whether or not it
// altered anything.
QAction *PageObjectActions::add(const QString &title, const QKeySequence &key, std::function<void()> command)
{
    auto *action = new QAction(title, this);
    action->setShortcut(key);
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, [this, command = std::move(command)] {
        // The command may be empty for actions that connect their own handler, and calling an
        // empty `std::function` would throw.
        if (command)
            command();
        m_changed();
    });
    m_display.addAction(action);
    m_items.append(action);
    return action;
}

// A selection counts only while the current tool is one that selects, so what was selected earlier
// doesn't enable items under another tool.
bool PageObjectActions::hasSelection() const
{
    return m_dispatch.toolState().paletteItemSelects() && m_dispatch.selection().hasSelection();
}

// Runs each time a menu filled by `addToMenu` is about to show. Without a document `modifiable` is
// false, which disables all the actions handled here.
void PageObjectActions::validate()
{
    const auto document = m_context.document();
    const bool modifiable = document && document->permissions().canModify();
    const auto page = m_commands.editingPage();
    for (QAction *action : m_selectionActions + m_widths + m_aligns)
        action->setEnabled(modifiable && hasSelection());
    // Distributing evens out the gaps between objects, which takes at least three: two have a
    // single gap and nothing to compare it with.
    for (QAction *action : std::as_const(m_distributes))
        action->setEnabled(modifiable && hasSelection() && m_dispatch.selection().items().size() >= 3);
    for (QAction *action : m_pageActions)
        action->setEnabled(modifiable && page);
    m_expandImage->setEnabled(modifiable && hasSelection() && m_dispatch.selection().hasSingleImageSelected());
    // The picture tools follow Expand Image, so it has to be set first.
    for (QAction *action : m_imageTools)
        action->setEnabled(m_expandImage->isEnabled());
    m_unlockAll->setEnabled(modifiable && page && !page->lockedItemsInLayer(0).isEmpty());
    // No value means there is no wrap setting to show, and the item is then both disabled and
    // unchecked.
    const auto wraps = m_commands.shownValue(StyleProperties::textWrap());
    m_wrap->setEnabled(modifiable && hasSelection() && wraps.has_value());
    m_wrap->setChecked(wraps.value_or(false));
}

void PageObjectActions::expandImage()
{
    const auto document = m_context.document();
    const auto page = m_commands.editingPage();
    // Checked again because the action is enabled whenever the menu is closed, and the editing
    // bar's button uses it too. Does nothing if a condition fails.
    if (!document || !document->permissions().canModify() || !page || !m_dispatch.selection().hasSingleImageSelected())
        return;
    ImageObjectCommands::expandImage(m_context.undoManager(), m_dispatch.selection(), page->bounds(),
                                     m_expandImage->text());
}

void PageObjectActions::openImageTool(ImageToolDialog::Tool tool)
{
    const auto document = m_context.document();
    if (!document || !document->permissions().canModify() || !m_dispatch.selection().hasSingleImageSelected())
        return;
    const auto picture = m_dispatch.selection().items().last();
    const qint64 budget = ImageToolCommands::pixelBudget(UserDefaults::standard());
    // Tested before the dialog is made, so a picture over the budget gives a message and never
    // opens the tool. The same budget is then handed to the dialog.
    if (!ImageToolCommands::withinBudget(picture, budget))
        return m_context.showMessage(ImageToolCommands::tooLargeMessage(budget));
    ImageToolDialog dialog(tool, picture, m_context.undoManager(), &m_dispatch.selection(), &m_display, budget);
    // A dialog that is merely cancelled falls through both branches without a message.
    if (dialog.exec() == QDialog::Accepted)
        m_display.viewport()->update(); // the old picture's place too, not only the new bounds
    else if (dialog.couldNotRead())
        m_context.showMessage(tr("The picture could not be read."));
}

void PageObjectActions::chooseColor(bool fill)
{
    // `color()` is the stroke colour here. The same property is read for the starting colour and
    // written afterwards, so the two can't differ.
    const auto &property = fill ? StyleProperties::fillColor() : StyleProperties::color();
    const auto shown = m_commands.shownValue(property);
    // Without a shown value the dialog starts at opaque black.
    const QColor initial = shown ? QColor::fromRgbF(float(shown->red()), float(shown->green()), float(shown->blue()),
                                                   float(shown->alpha()))
                                 : QColor(Qt::black);
    const QColor chosen = QColorDialog::getColor(initial, &m_display, QString(), QColorDialog::ShowAlphaChannel);
    // Cancelling the dialog returns an invalid colour, and the selection keeps the one it has.
    if (!chosen.isValid())
        return;
    m_commands.setStyleOfSelection(property, std::optional(QBPDFColor::colorWithRed(chosen.redF(), chosen.greenF(),
                                                                                    chosen.blueF(), chosen.alphaF())));
}

void PageObjectActions::placeFromFile(bool stamp)
{
    const QString path = QFileDialog::getOpenFileName(&m_display, stamp ? tr("Place Stamp") : tr("Place Library Item"),
                                                      QString(), tr("PDF Documents (*.pdf)"));
    // The path is empty when the file dialog is cancelled.
    if (path.isEmpty())
        return;
    report(stamp ? m_commands.placeStamp(path, QString()) : m_commands.placeLibraryItem(path));
}

// An empty optional means there is nothing to tell the user; otherwise it holds the message to
// show.
void PageObjectActions::report(const std::optional<QString> &error)
{
    if (error)
        m_context.showMessage(*error);
}

// Static so that a menu can be filled without a document: `actions` is then null and a single
// disabled title is shown.
void PageObjectActions::addToMenu(QMenu *menu, PageObjectActions *actions)
{
    if (!actions) {
        menu->addAction(tr("Bring to Front"))->setEnabled(false);
        return;
    }
    for (QAction *action : actions->m_items) {
        if (action)
            menu->addAction(action);
        else
            menu->addSeparator();
        // Submenus are hung on by comparing with the action just added, so moving No Fill or Send
        // to Back in the constructor moves its submenus along.
        if (action && action == actions->m_noFill)
            menu->addMenu(tr("Line Width"))->addActions(actions->m_widths);
        if (action && action == actions->m_selectionActions.at(int(ObjectEditCommands::Arrangement::toBack))) {
            menu->addMenu(tr("Align"))->addActions(actions->m_aligns);
            menu->addMenu(tr("Distribute"))->addActions(actions->m_distributes);
        }
    }
    // With `actions` as the receiver, both connections end when it is destroyed, even if the menu
    // lives on.
    connect(menu, &QMenu::aboutToShow, actions, &PageObjectActions::validate);
    // Shortcuts act while the menu is closed; each command checks what it needs.
    connect(menu, &QMenu::aboutToHide, actions, [actions] {
        // Only `m_items` is reset. The submenu entries have no shortcuts, so they can keep their
        // state until the next `validate`.
        for (QAction *action : std::as_const(actions->m_items))
            if (action)
                action->setEnabled(true);
    });
}
