#pragma once

#include <QList>
#include <QString>

// The rows of the page view's context menu, in order: the main view's full menu, or the short
// one of a split window's second view. Items carry the action name their command is validated
// and run by; submenu items carry a marker ("arrange", "highlight", "image") that validation
// hides the submenu by, and the image items "image" or "images". Plain data.
struct ContextMenuRow
{
    enum class Kind { item, separator, submenu, end };
    Kind kind = Kind::item;
    // The text's key, and the English text shown when the key has no translation.
    const char *titleKey = "";
    const char *title = "";
    const char *action = "";
    const char *marker = "";

    QString localizedTitle() const;
    // "copy: FolvexContextMenuCopy", "-", ">FolvexContextMenuArrange", "<".
    QString line() const;
};

namespace ContextMenuRows {
const QList<ContextMenuRow> &rows(bool child);
}
