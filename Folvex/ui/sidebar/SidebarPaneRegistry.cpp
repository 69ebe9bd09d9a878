#include "ui/sidebar/SidebarPaneRegistry.h"

#include "ui/sidebar/PlaceholderPane.h"

#include <QCoreApplication>

namespace {

SidebarPaneRegistry::Row placeholder(const char *title, bool shown = true)
{
    return {[title] { return std::make_unique<PlaceholderPane>(QCoreApplication::translate("SidebarController", title)); },
            shown};
}

} // namespace

std::vector<SidebarPaneRegistry::Row> &SidebarPaneRegistry::table()
{
    static std::vector<Row> rows{
        placeholder(QT_TRANSLATE_NOOP("SidebarController", "Thumbnails")),
        placeholder(QT_TRANSLATE_NOOP("SidebarController", "Bookmarks")),
        placeholder(QT_TRANSLATE_NOOP("SidebarController", "Annotations")),
        placeholder(QT_TRANSLATE_NOOP("SidebarController", "Attachments")),
        // The form fields pane is kept, but the sidebar does not show it.
        placeholder(QT_TRANSLATE_NOOP("SidebarController", "Form Fields"), false),
    };
    return rows;
}

const std::vector<SidebarPaneRegistry::Row> &SidebarPaneRegistry::rows()
{
    return table();
}

int SidebarPaneRegistry::add(Row row)
{
    table().push_back(std::move(row));
    return int(table().size()) - 1;
}

void SidebarPaneRegistry::remove(int tab)
{
    auto &rows = table();
    if (tab >= 0 && tab < int(rows.size()))
        rows.erase(rows.begin() + tab);
}
