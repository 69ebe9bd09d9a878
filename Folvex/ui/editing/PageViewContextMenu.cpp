/*
 * Builds the page view's context menu from a table of rows and opens it at the pointer or at the
 * selection. Items hold only a command name: when chosen, they look up the window's action of that
 * name and trigger it, so the work stays with that action. The colour and markup items of the
 * highlight submenu are the exception and act on MouseDispatch directly. Each menu is attached to
 * CommandItems, and an item whose command the window lacks is turned off as the menu opens.
 */
#include "ui/editing/PageViewContextMenu.h"

#include "model/view/ContextMenuRows.h"
#include "model/view/editing/MarkupChoice.h"
#include "model/view/editing/MouseDispatch.h"
#include "model/view/editing/PageViewContext.h"
#include "platform/RZLocalizedString.h"
#include "services/settings/QBPreferencesManager.h"
#include "ui/pageview/RZPDFDocDisplay.h"
#include "ui/window/HighlightMenu.h"

#include <QAction>
#include <QMenu>

using namespace Qt::StringLiterals;

PageViewContextMenu::PageViewContextMenu(RZPDFDocDisplay &display, MouseDispatch &dispatch, bool child)
    : QObject(&display),
      m_display(display),
      m_dispatch(dispatch),
      m_items([&dispatch] {
          // A new snapshot is taken at each call, so the rules see the editing state of that
          // moment and not that of construction.
          CommandSnapshot snapshot;
          snapshot.takeEditing(dispatch);
          return snapshot;
      }, this),
      m_menu(new QMenu(&display))
{
    build(child);
    // The second view has no mouse tools of its own to open it.
    if (child) {
        // The scroll area hears its viewport's context-menu events.
        display.setContextMenuPolicy(Qt::CustomContextMenu);
        connect(&display, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
            // Taking the focus first matters to the edit commands: with the focus left in a text
            // field, Cut or Copy would go to that field.
            m_display.setFocus(Qt::MouseFocusReason);
            popup(m_display.mapToGlobal(at));
        });
    }
    auto *key = new QAction(this);
    key->setShortcuts({QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)});
    // The view's own keys: a field typed in opens its own menu.
    key->setShortcutContext(Qt::WidgetShortcut);
    connect(key, &QAction::triggered, this, &PageViewContextMenu::popupAtSelection);
    m_display.addAction(key);
}

// Walks the rows once, with `into` as the menu being filled. The rows item, submenu, item, end,
// item put the middle item in the submenu and the other two in the main menu. An end row returns
// to the main menu, not to the parent of the current one.
void PageViewContextMenu::build(bool child)
{
    QMenu *into = m_menu;
    attach(m_menu);
    for (const ContextMenuRow &row : ContextMenuRows::rows(child)) {
        switch (row.kind) {
        case ContextMenuRow::Kind::separator:
            into->addSeparator();
            break;
        case ContextMenuRow::Kind::end:
            into = m_menu;
            break;
        case ContextMenuRow::Kind::item:
            addItem(into, row.localizedTitle(), QString::fromLatin1(row.action), QString::fromLatin1(row.marker));
            break;
        case ContextMenuRow::Kind::submenu: {
            const bool highlight = QLatin1StringView(row.marker) == u"highlight";
            QMenu *submenu = highlight ? highlightMenu() : new QMenu(into);
            submenu->setTitle(row.localizedTitle());
            into->addMenu(submenu);
            submenu->menuAction()->setProperty(CommandItems::kMarker, QString::fromLatin1(row.marker));
            attach(submenu);
            into = submenu;
            break;
        }
        }
    }
}

void PageViewContextMenu::attach(QMenu *menu)
{
    // Has to come before the connect below: slots of one signal run in the order they were
    // connected.
    m_items.attach(menu);
    // After the rules: an item whose command the window lacks stays off.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        // Separators and submenu entries carry no command property, so they read as empty and are
        // passed over.
        for (QAction *item : menu->actions())
            if (const QString command = item->property(CommandItems::kCommand).toString();
                !command.isEmpty() && !target(command))
                item->setEnabled(false);
    });
}

QAction *PageViewContextMenu::addItem(QMenu *menu, const QString &title, const QString &action, const QString &marker)
{
    // The action is looked up at the click, not stored, so one added to the window after this menu
    // was built is found too.
    QAction *item = menu->addAction(title, this, [this, action] {
        if (QAction *command = target(action))
            command->trigger();
    });
    item->setProperty(CommandItems::kCommand, action);
    item->setProperty(CommandItems::kMarker, marker);
    return item;
}

QMenu *PageViewContextMenu::highlightMenu()
{
    QBPreferencesManager &preferences = QBPreferencesManager::sharedManager();
    QMenu *menu = HighlightMenu::make(preferences, m_menu);
    // The colour and markup items mark the selected text.
    connect(menu, &QMenu::triggered, this, [this, &preferences](QAction *item) {
        // A menu's triggered signal covers all its items, including Remove, which has no data and
        // runs its own command.
        if (!item->data().isValid())
            return;
        const MarkupChoice choice = MarkupChoice::forItem(item->data().toInt(), preferences.userDefaults(),
                                                          HighlightMenu::customColors(preferences));
        // Kind and colour are set before marking, since markTextSelection is given neither.
        m_dispatch.setMarkupKind(choice.kind);
        m_dispatch.setMarkupColor(choice.color);
        m_dispatch.markTextSelection();
    });
    menu->addSeparator();
    addItem(menu, RZLocalizedString("Remove"), u"removeHighlightColor:"_s, QString());
    return menu;
}

// Searches all descendants of the window by object name and takes the first; null when there is
// none, which callers must test.
QAction *PageViewContextMenu::target(const QString &action) const
{
    const auto found = m_display.window()->findChildren<QAction *>(action);
    return found.isEmpty() ? nullptr : found.first();
}

void PageViewContextMenu::popup(const QPoint &globalPosition)
{
    m_menu->popup(globalPosition);
}

void PageViewContextMenu::popupAtSelection()
{
    const std::optional<QRectF> selected = selectionInView();
    const QPoint at = selected ? m_display.viewToViewport().map(selected->center()).toPoint()
                               : m_display.viewport()->rect().center();
    // The centre of the selection may be scrolled out of the viewport, in which case popupInSight
    // uses the viewport's middle instead.
    popupInSight(m_display.viewport()->mapToGlobal(at));
}

void PageViewContextMenu::popupInSight(const QPoint &globalPosition)
{
    const QWidget *sight = m_display.viewport();
    const bool seen = sight->rect().contains(sight->mapFromGlobal(globalPosition));
    popup(seen ? globalPosition : sight->mapToGlobal(sight->rect().center()));
}

std::optional<QRectF> PageViewContextMenu::selectionInView() const
{
    qsizetype page = m_dispatch.editingPage();
    QRectF inPage;
    // Selected objects win over selected text.
    if (m_dispatch.selection().hasSelection()) {
        inPage = m_dispatch.selection().selectionBoundsRectanglePrecise();
    } else {
        const TextSelection &text = m_dispatch.textSelection();
        // Text running over several pages is represented by its first page alone, so the menu
        // opens by the start of the selection.
        page = text.normalized().startPage;
        const auto range = page >= 0 ? text.selectedCharRangeInPage(int(page)) : std::nullopt;
        if (!range)
            return std::nullopt;
        inPage = text.boundsForCharRange(*range, int(page));
        // A range on no line has no bounds.
        if (inPage.width() < 0)
            return std::nullopt;
    }
    if (!m_dispatch.context().page(page))
        return std::nullopt;
    // Moves the box from page to view space by the page's origin: a box at (10, 20) on a page at
    // (0, 800) ends up at (10, 820).
    return inPage.translated(m_dispatch.context().viewRectForPage(page).topLeft());
}
