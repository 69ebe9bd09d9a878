/*
 * Shows the tool palettes for the current tool and, at the right, buttons for commands that suit
 * the tool and the selection. A click on a tool goes to MouseDispatch, and the bar changes its
 * look when ToolState reports the new tool back; EditingBarModel decides which palette, segment
 * and button that means, and showModel applies it. Changes of tool or selection start a
 * zero-length timer that rebuilds the context buttons once. layoutButtons then divides them
 * between the bar and an overflow menu, and does so again at each resize.
 */
#include "ui/window/EditingBar.h"

#include "model/view/editing/MarkupChoice.h"
#include "model/view/editing/MouseDispatch.h"
#include "model/view/editing/ToolState.h"
#include "services/settings/QBPreferencesManager.h"
#include "ui/window/CommandIcons.h"
#include "ui/window/HighlightMenu.h"
#include "ui/window/HighlightPopUpButton.h"
#include "ui/window/ToolButton.h"

#include <QAction>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The tools' titles, which are their tool tips too.
QString toolTitle(int tag)
{
    // The titles are translated in EditingBar's context because this function belongs to no class.
    // A tag without a case gives an empty title.
    switch (tag) {
    case ToolRegistry::edit: return EditingBar::tr("Select Objects");
    case ToolRegistry::selectText: return EditingBar::tr("Select Text");
    case ToolRegistry::selectRect: return EditingBar::tr("Select Rectangle");
    case ToolRegistry::highlighter: return EditingBar::tr("Highlight Text");
    case ToolRegistry::textImprint: return EditingBar::tr("Text");
    case ToolRegistry::scribble: return EditingBar::tr("Scribble");
    case ToolRegistry::note: return EditingBar::tr("Note");
    case ToolRegistry::freeText: return EditingBar::tr("Comment");
    case ToolRegistry::cloud: return EditingBar::tr("Cloud");
    case ToolRegistry::urlLink: return EditingBar::tr("Link");
    case ToolRegistry::fileAttachment: return EditingBar::tr("Attach File");
    case ToolRegistry::sound: return EditingBar::tr("Sound");
    case ToolRegistry::polygon: return EditingBar::tr("Polygon");
    case ToolRegistry::rectangleShape: return EditingBar::tr("Rectangle");
    case ToolRegistry::circleShape: return EditingBar::tr("Oval");
    case ToolRegistry::line: return EditingBar::tr("Line");
    case ToolRegistry::roundedRectangleShape: return EditingBar::tr("Rounded Rectangle");
    case ToolRegistry::callout: return EditingBar::tr("Callout");
    default: return {};
    }
}

// Space between the last tool and the first context button.
constexpr int contextMargin = 32;

} // namespace

// Order matters here: the highlighter button must exist before it gets its hold menu, and both
// palettes before the closing call to toolChanged, which shows one or the other. The lookup and
// snapshot functions may be empty and are tested before each use.
EditingBar::EditingBar(MouseDispatch &dispatch, QBPreferencesManager &preferences, CommandLookup lookup,
                       CommandItems::Snapshot snapshot, QWidget *parent)
    : QToolBar(tr("Editing Bar"), parent), m_dispatch(dispatch), m_preferences(preferences),
      m_lookup(std::move(lookup)), m_snapshot(std::move(snapshot)), m_segments(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("editingBar"));
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonIconOnly);

    // The numbers 2 and 3 are tool states and serve as button ids, so a click hands setToolState
    // the state itself and showModel can find the segment by it.
    for (const auto &[toolState, title] : {std::pair{2, tr("Annotate")}, std::pair{3, tr("Draw")}}) {
        auto *segment = new QToolButton(this);
        segment->setText(title);
        segment->setIcon(CommandIcons::forSegment(toolState));
        segment->setToolTip(title);
        segment->setAccessibleName(title);
        segment->setCheckable(true);
        // A click on the bar mustn't take the keyboard away from the page view.
        segment->setFocusPolicy(Qt::NoFocus);
        m_segments->addButton(segment, toolState);
        addWidget(segment);
    }
    // idClicked comes from clicks and not from setChecked, so showModel can check a segment
    // without coming back here.
    connect(m_segments, &QButtonGroup::idClicked, this, &EditingBar::setToolState);
    addSeparator();
    addWidget(addPalette({ToolRegistry::edit, ToolRegistry::selectText, ToolRegistry::selectRect, ToolRegistry::highlighter}));
    // May be null when the window has no such command; the hold menu and the pop-up button are
    // given the same value.
    QAction *removeMarkup = m_lookup ? m_lookup(u"removeHighlightColor:"_s) : nullptr;
    QMenu *holdMenu = HighlightMenu::make(m_preferences, this, removeMarkup);
    buttonForTag(ToolRegistry::highlighter)->setHoldMenu(holdMenu);
    connect(holdMenu, &QMenu::triggered, this, &EditingBar::markupChosen);
    m_highlight = new HighlightPopUpButton(m_preferences, this, removeMarkup);
    // The kind and color are handed over before the selection is marked, so that the mark is made
    // with the choice just taken. Choosing from the highlighter's hold menu sets them too but
    // marks nothing.
    connect(m_highlight, &HighlightPopUpButton::highlightChosen, this, [this] {
        markupChosen(m_highlight->selectedItem());
        m_dispatch.markTextSelection();
    });
    addWidget(m_highlight);
    addSeparator();
    // The toolbar manages a widget's visibility through the action that addWidget returns, so the
    // action is kept and not the palette itself.
    m_annotationPalette = addWidget(addPalette({ToolRegistry::textImprint, ToolRegistry::scribble, ToolRegistry::note,
                                                ToolRegistry::freeText, ToolRegistry::cloud, ToolRegistry::urlLink,
                                                ToolRegistry::fileAttachment, ToolRegistry::sound}));
    m_drawingPalette = addWidget(addPalette({ToolRegistry::polygon, ToolRegistry::rectangleShape,
                                             ToolRegistry::circleShape, ToolRegistry::line,
                                             ToolRegistry::roundedRectangleShape, ToolRegistry::callout}));

    m_contextArea = new QWidget(this);
    // With its size hint ignored, the area takes the width that is left over. The buttons in it
    // can't force the bar wider, and layoutButtons can measure how much room there is.
    m_contextArea->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_contextLayout = new QHBoxLayout(m_contextArea);
    m_contextLayout->setContentsMargins(contextMargin, 0, 0, 0);
    m_contextLayout->setSpacing(int(EditingBarModel::buttonSpacing));
    // The stretch stays first in the row and pushes whatever is added later to the right end.
    m_contextLayout->addStretch();
    m_overflowButton = new QToolButton(m_contextArea);
    m_overflowButton->setText(tr("More Commands"));
    m_overflowButton->setIcon(CommandIcons::forCommand(u"moreCommands:"_s));
    m_overflowButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_overflowButton->setToolTip(tr("More Commands"));
    m_overflowButton->setAccessibleName(tr("More Commands"));
    m_overflowButton->setPopupMode(QToolButton::InstantPopup);
    m_overflowButton->setMenu(new QMenu(m_overflowButton));
    m_overflowButton->hide();
    addWidget(m_contextArea);

    // The timer has no interval, so a rebuild runs when control returns to the event loop, once
    // for a burst of changes. Rebuilding deletes the context buttons, and a click on one of them
    // may be what changed the selection, so it isn't done straight from the signal.
    m_refresh.setSingleShot(true);
    connect(&m_refresh, &QTimer::timeout, this, &EditingBar::refreshButtons);
    connect(&m_dispatch.toolState(), &ToolState::toolChanged, this, &EditingBar::toolChanged);
    // The dispatch keeps this query and may outlive the bar; the guarded pointer then turns the
    // answer into false.
    m_dispatch.setToolLockedQuery([bar = QPointer(this)] { return bar && bar->isLocked(); });
    connect(&m_dispatch.selection(), &ObjectSelection::selectionChanged, &m_refresh, qOverload<>(&QTimer::start));
    connect(&m_dispatch, &MouseDispatch::selectionRectChanged, &m_refresh, qOverload<>(&QTimer::start));
    // The view's tool takes over from the bar's starting state.
    const int current = m_dispatch.toolState().paletteState();
    // No signal has announced the tool already in use, so its state is passed on by hand.
    toolChanged(ToolState::toolStateFromPaletteState(current), current);
}

// Makes one widget holding the tools' buttons side by side, so that a whole palette can be shown
// or hidden at once.
QWidget *EditingBar::addPalette(const QList<int> &tags)
{
    auto *palette = new QWidget(this);
    auto *row = new QHBoxLayout(palette);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (const int tag : tags)
        row->addWidget(addToolButton(palette, tag));
    return palette;
}

ToolButton *EditingBar::addToolButton(QWidget *palette, int tag)
{
    // The edit tool's second state selects page content finely; the creating tools lock.
    const ToolLock lock(tag != ToolRegistry::edit, tag == ToolRegistry::edit);
    // The preference is read through a function when the button asks, so a change in the settings
    // needs no new buttons. The palette is the button's parent and owns it.
    auto *button = new ToolButton(tag, toolTitle(tag), lock, [this] { return m_preferences.keepToolsSelected(); }, palette);
    button->setIcon(CommandIcons::forTool(tag));
    button->setAccessibleName(toolTitle(tag));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    connect(button, &ToolButton::chosen, this, &EditingBar::toolChosen);
    // buttonForTag and showModel search this list, so a button left out of it would never be shown
    // as chosen.
    m_toolButtons.append(button);
    return button;
}

// Gives null for a tag that has no button on the bar. The constructor relies on the highlighter
// being there; isLocked tests the result.
ToolButton *EditingBar::buttonForTag(int tag) const
{
    const auto found = std::find_if(m_toolButtons.cbegin(), m_toolButtons.cend(),
                                    [tag](const ToolButton *button) { return button->tag() == tag; });
    return found == m_toolButtons.cend() ? nullptr : *found;
}

// Doesn't mark the button itself: the look follows when ToolState announces the change and
// toolChanged runs.
void EditingBar::toolChosen(int paletteState)
{
    // A tag no tool has does nothing.
    if (EditingBarModel::toolSelectorForPaletteState(paletteState))
        m_dispatch.setPaletteItem(paletteState);
}

// Runs when a segment is clicked. The model may name a tool to go with the new state; with none,
// the palette changes and the tool in use stays. The bar is brought up to date before the dispatch
// is told, because setting the tool can lead back into toolChanged.
void EditingBar::setToolState(int toolState)
{
    const std::optional<int> tool = m_model.setToolState(toolState);
    showModel();
    if (tool)
        m_dispatch.setPaletteItem(*tool);
}

void EditingBar::toolChanged(int viewState, int menuState)
{
    m_model.toolChanged(viewState, menuState);
    showModel();
    // The context commands depend on the tool as well as on the selection, so they are rebuilt
    // too.
    m_refresh.start();
}

void EditingBar::showModel()
{
    const EditingBarModel::Palette palette = m_model.shownPalette();
    m_annotationPalette->setVisible(palette == EditingBarModel::Palette::annotation);
    m_drawingPalette->setVisible(palette == EditingBarModel::Palette::drawing);
    // A state that has no segment leaves the checked one as it is.
    if (QAbstractButton *segment = m_segments->button(m_model.shownToolState()))
        segment->setChecked(true);
    // The buttons are in no group, so each one is set on or off here, which keeps a single tag
    // chosen. The second state is put on after the button has been chosen.
    for (ToolButton *button : std::as_const(m_toolButtons)) {
        const bool on = button->tag() == m_model.selectedButtonTag();
        button->setChosen(on);
        if (on && m_model.selectedButtonInSecondState())
            button->setSecondStateActive(true);
    }
}

void EditingBar::markupChosen(QAction *item)
{
    // The remove command is no markup.
    if (!item || !item->data().isValid())
        return;
    // The item's number alone doesn't settle the choice: the settings and the user's custom colors
    // are read at this moment, so a color edited since the menu was made is taken as it is now.
    const MarkupChoice choice = MarkupChoice::forItem(item->data().toInt(), m_preferences.userDefaults(),
                                                      HighlightMenu::customColors(m_preferences));
    m_dispatch.setMarkupKind(choice.kind);
    m_dispatch.setMarkupColor(choice.color);
}

// The dispatch asks this through the query set in the constructor. The lock counts only while its
// button exists and is checked.
bool EditingBar::isLocked() const
{
    const ToolButton *button = buttonForTag(m_model.selectedButtonTag());
    return button && button->isChecked() && button->lock().isLocked();
}

void EditingBar::refreshButtons()
{
    // The list is emptied before the first button is deleted, so nothing that runs meanwhile finds
    // a deleted button in it. A button that is already gone reads as null, and deleting null does
    // nothing.
    for (const QPointer<QToolButton> &button : std::exchange(m_allContextButtons, {}))
        delete button.data();
    std::optional<CommandSnapshot> snapshot;
    for (const QString &command : EditingBarModel::contextCommands(m_dispatch.toolState().paletteState(),
                                                                   m_dispatch.selection())) {
        // A command the window has no item for gets no button.
        QAction *action = m_lookup ? m_lookup(command) : nullptr;
        if (!action)
            continue;
        // One snapshot, taken when the first command with an action turns up, serves all the
        // buttons of this rebuild.
        if (!snapshot)
            snapshot = m_snapshot ? m_snapshot() : CommandSnapshot();
        auto *button = new QToolButton(m_contextArea);
        // The button's own item, so that its state follows the selection while the window's
        // action stays on for its shortcut.
        const QIcon picture = CommandIcons::forCommand(command);
        // The button is the item's parent, so both go together at the next rebuild, and the
        // overflow menu loses its entry with them. The command's own picture is preferred to the
        // icon of the window's action.
        auto *item = new QAction(picture.isNull() ? action->icon() : picture, action->text(), button);
        item->setToolTip(action->toolTip());
        // overflowCommands reads the name back from this property.
        item->setProperty(CommandItems::kCommand, command);
        connect(item, &QAction::triggered, action, &QAction::trigger);
        CommandItems::apply(item, *snapshot);
        button->setDefaultAction(item);
        // A command with a picture shows it; its title is the tool tip.
        button->setToolButtonStyle(item->icon().isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
        button->setAccessibleName(action->text());
        button->setFocusPolicy(Qt::NoFocus);
        // Hidden until layoutButtons has decided whether it fits.
        button->hide();
        m_allContextButtons.append(button);
    }
    layoutButtons();
}

// Only places buttons and makes none, so a resize can call it freely. Widths are collected in the
// order of m_allContextButtons, so the indexes in the layout that comes back point into that list.
void EditingBar::layoutButtons()
{
    QList<double> widths;
    for (const QPointer<QToolButton> &button : std::as_const(m_allContextButtons))
        widths.append(button->sizeHint().width());
    // The left margin isn't usable: an area 400 wide leaves 368. An area narrower than the margin
    // gives a negative number, which is passed on as it is.
    const double available = m_contextArea->width() - contextMargin;
    const EditingBarModel::Layout layout = EditingBarModel::layoutContextButtons(widths, available);
    // Everything but the stretch leaves the row first; otherwise buttons kept from the last layout
    // would hold their old places and spoil the order.
    for (QToolButton *button : std::as_const(m_contextButtons))
        m_contextLayout->removeWidget(button);
    m_contextLayout->removeWidget(m_overflowButton);
    m_contextButtons.clear();
    // The first command sits at the right end, the later ones to its left.
    for (auto index = layout.placed.crbegin(); index != layout.placed.crend(); ++index) {
        // With 0, 1 and 2 placed, the buttons are added as 2, 1, 0, and m_contextButtons holds
        // them in that order, from left to right.
        QToolButton *button = m_allContextButtons[*index];
        m_contextLayout->addWidget(button);
        button->show();
        m_contextButtons.append(button);
    }
    QMenu *overflow = m_overflowButton->menu();
    // The actions belong to their buttons, so clearing empties the menu without deleting them.
    overflow->clear();
    for (const qsizetype index : layout.overflow) {
        m_allContextButtons[index]->hide();
        // The menu gets the button's own item, so an entry has the same enabled state as the
        // button and runs the same command.
        overflow->addAction(m_allContextButtons[index]->defaultAction());
    }
    // Added last, so it stands to the right of the first command.
    if (layout.overflowMenu)
        m_contextLayout->addWidget(m_overflowButton);
    m_overflowButton->setVisible(layout.overflowMenu);
}

// Reads the commands from the menu itself, so the answer is what the last layout left over, in
// menu order.
QStringList EditingBar::overflowCommands() const
{
    QStringList commands;
    for (const QAction *action : m_overflowButton->menu()->actions())
        commands.append(CommandItems::commandOf(action));
    return commands;
}

void EditingBar::resizeEvent(QResizeEvent *event)
{
    QToolBar::resizeEvent(event);
    // The commands are the same after a resize and only the room has changed, so the buttons are
    // placed again and not rebuilt.
    layoutButtons();
}
