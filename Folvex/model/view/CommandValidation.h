#pragma once

#include "model/view/CommandSnapshot.h"

#include <QList>
#include <QString>
#include <optional>

// The one rule set of a document window's menu items, context-menu items and toolbar buttons:
// whether each command is enabled, checked, shown, and its title where that follows the
// selection, from one snapshot of the page view. Every item of a command, wherever it sits, is
// set from the same answer, so a menu and a toolbar button never disagree. Commands are named by
// their action names ("cut:", "redactBlock:"), which the window's actions carry as object
// names. Pure; never throws.
class CommandValidation
{
public:
    struct State
    {
        bool enabled = false;
        bool checked = false;
        // Context-submenu and image items hide instead of greying out.
        bool visible = true;
        // Empty: the item keeps its own title.
        QString title;
    };
    using CommandId = int;

    // The commands, in table order.
    static const QList<QString> &actionNames();
    static std::optional<CommandId> commandNamed(const QString &action);
    // `tag`: the item's tool, for the commands a family of tools shares ("toolShapeItem:").
    static State validate(CommandId command, const CommandSnapshot &snapshot, int tag = 0);
    // Whether a context submenu with the marker ("highlight", "image") is shown; others always.
    static bool submenuVisible(const QString &marker, const CommandSnapshot &snapshot);
    // The command of the tool with the palette number ("toolMeasurement:"), or of its family
    // ("toolShapeItem:", "toolFormItem:"); empty for tools without one.
    static QString toolActionName(int paletteNumber);
    // Whether the item's state is a check mark (its action toggles or chooses).
    static bool isCheckable(CommandId command);
};
