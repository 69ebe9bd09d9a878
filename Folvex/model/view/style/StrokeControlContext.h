#pragma once

#include "model/commands/ObjectEditCommands.h"
#include "model/view/editing/ObjectSelection.h"
#include "model/view/style/ToolStyleDefaults.h"

#include <QVariantMap>
#include <functional>

// What each stroke control works with: the page view's commands and selection, the per-tool
// defaults, and `post`, which reports an action to both controls as the page view reports one
// with nothing selected.
struct StrokeControlContext
{
    ObjectEditCommands &commands;
    const ObjectSelection &selection;
    ToolStyleDefaults &defaults;
    std::function<void(const QVariantMap &action)> post;

    // Gives the selection the value as one undo step; with nothing selected only reports it,
    // to become the tool's default (also for a document that takes no changes).
    template <class Value>
    void setStyle(const StyleProperty<Value> &property, const std::optional<Value> &value) const
    {
        if (selection.hasSelection()) {
            commands.setStyleOfSelection(property, value);
            return;
        }
        const QVariant announced = property.announced(value);
        post({{QString::fromLatin1(property.key), announced.isValid() ? announced : QVariant(ToolStyleDefaults::nilMarker)}});
    }
};
