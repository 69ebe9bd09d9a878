#pragma once

#include <QVariantMap>
#include <functional>

class ObjectEditCommands;
class ObjectSelection;
class ToolStyleDefaults;

// What each stroke control works with: the page view's commands and selection, the per-tool
// defaults, and `post`, which reports an action to both controls as the page view reports one
// with nothing selected.
struct StrokeControlContext
{
    ObjectEditCommands &commands;
    const ObjectSelection &selection;
    ToolStyleDefaults &defaults;
    std::function<void(const QVariantMap &action)> post;
};
