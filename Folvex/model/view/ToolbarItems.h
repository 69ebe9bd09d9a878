#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

// The document toolbar's items by their identifiers ("toolbarPrint"): all that can be shown, the
// set a new user sees, and the user's own set and order as kept in the settings. Widget-free.
class ToolbarItems
{
public:
    // The setting that keeps the user's items, a list of identifiers in order.
    static inline const QString settingKey = QStringLiteral("ToolbarItems");
    // Whether the items show their names under their icons.
    static inline const QString showsTextKey = QStringLiteral("ToolbarShowsText");

    // Every item, in the order the customisation sheet offers them.
    static const QStringList &all();
    static bool isKnown(const QString &identifier) { return all().contains(identifier); }
    static QStringList defaultItems();
    // The items a stored setting names: known ones, each once, in order. A setting that is not a
    // list, or that names no known item, gives the default set.
    static QStringList fromSetting(const QVariant &stored);
};
