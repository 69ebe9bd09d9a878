#pragma once

#include "model/view/CommandSnapshot.h"

#include <QObject>
#include <functional>
#include <initializer_list>
#include <utility>

class QAction;
class QMenu;

// Sets a document window's menu items and buttons from the one command rule set: each action
// named by its command ("cut:") is enabled, checked, shown and titled by
// CommandValidation::validate over a snapshot of the active page view, taken once per menu shown.
// Items of no command keep their own rules. Main thread.
class CommandItems : public QObject
{
    Q_OBJECT
public:
    using Snapshot = std::function<CommandSnapshot()>;
    // The submenu marker of a context-menu item, kept in the action's property of this name.
    static constexpr const char *kMarker = "commandMarker";
    // The command of an item that only runs another action (a context-menu item), which keeps
    // the command's name for the window's own action, in the property of this name.
    static constexpr const char *kCommand = "commandName";

    CommandItems(Snapshot snapshot, QObject *parent);

    // The command an item stands for: its property, else its object name.
    static QString commandOf(const QAction *action);
    // Names actions by their commands.
    static void name(std::initializer_list<std::pair<QAction *, const char *>> actions);
    // Sets the item from the snapshot; false when it names no command.
    static bool apply(QAction *action, const CommandSnapshot &snapshot);
    // Sets every item of the menu (and the submenu items' visibility).
    static void validateMenu(QMenu *menu, const CommandSnapshot &snapshot);

    // Validates the menu each time it is about to show (after its own rules); as it hides, its
    // items are enabled again for their shortcuts.
    void attach(QMenu *menu);
    CommandSnapshot snapshot() const { return m_snapshot(); }
    void setSnapshot(Snapshot snapshot) { m_snapshot = std::move(snapshot); }

private:
    Snapshot m_snapshot;
};
