#include "ui/window/CommandItems.h"

#include "model/view/CommandValidation.h"

#include <QAction>
#include <QMenu>

using namespace Qt::StringLiterals;

CommandItems::CommandItems(Snapshot snapshot, QObject *parent) : QObject(parent), m_snapshot(std::move(snapshot)) { }

void CommandItems::name(std::initializer_list<std::pair<QAction *, const char *>> actions)
{
    for (const auto &[action, name] : actions)
        action->setObjectName(QString::fromLatin1(name));
}

QString CommandItems::commandOf(const QAction *action)
{
    const QString named = action->property(kCommand).toString();
    return named.isEmpty() ? action->objectName() : named;
}

bool CommandItems::apply(QAction *action, const CommandSnapshot &snapshot)
{
    const auto command = CommandValidation::commandNamed(commandOf(action));
    if (!command)
        return false;
    // A tool item's tag is its palette number.
    const CommandValidation::State state = CommandValidation::validate(*command, snapshot, action->data().toInt());
    action->setEnabled(state.enabled);
    if (CommandValidation::isCheckable(*command)) {
        action->setCheckable(true);
        action->setChecked(state.checked);
    }
    // Only the context menu's image items hide; elsewhere they grey out.
    if (action->property(kMarker).toString().startsWith(u"image"))
        action->setVisible(state.visible);
    if (!state.title.isEmpty())
        action->setText(state.title);
    return true;
}

void CommandItems::validateMenu(QMenu *menu, const CommandSnapshot &snapshot)
{
    for (QAction *action : menu->actions()) {
        if (apply(action, snapshot) || !action->menu())
            continue;
        const QString marker = action->property(kMarker).toString();
        action->setVisible(CommandValidation::submenuVisible(marker, snapshot));
        // A context submenu's items with it, from the same snapshot.
        if (!marker.isEmpty())
            validateMenu(action->menu(), snapshot);
    }
}

void CommandItems::attach(QMenu *menu)
{
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { validateMenu(menu, m_snapshot()); });
    // Shortcuts act while the menu is closed; each command checks what it needs when run.
    connect(menu, &QMenu::aboutToHide, this, [menu] {
        for (QAction *action : menu->actions())
            if (CommandValidation::commandNamed(commandOf(action)))
                action->setEnabled(true);
    });
}
