/*
 * Keeps the list of sidebar panes as rows that each hold a factory, so that a window can make its
 * own set. Rows added later go to the end, and a row's position is its tab index.
 */
#include "ui/sidebar/SidebarPaneRegistry.h"

#include "ui/sidebar/RZAnnotationsViewController.h"
#include "ui/sidebar/RZAttachmentsViewController.h"
#include "ui/sidebar/RZBookmarksViewController.h"
#include "ui/sidebar/RZFormFieldsViewController.h"
#include "ui/sidebar/RZThumbnailsViewController.h"

namespace {

template <class Pane>
SidebarPaneRegistry::Row row(bool shown = true)
{
    return {[] { return std::make_unique<Pane>(); }, shown};
}

} // namespace

std::vector<SidebarPaneRegistry::Row> &SidebarPaneRegistry::table()
{
    // Built at the first call. The order here is the tab order.
    static std::vector<Row> rows{
        row<RZThumbnailsViewController>(),
        row<RZBookmarksViewController>(),
        row<RZAnnotationsViewController>(),
        row<RZAttachmentsViewController>(),
        row<RZFormFieldsViewController>(),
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
    // With the five rows above, the first one added gets index 5.
    return int(table().size()) - 1;
}

void SidebarPaneRegistry::remove(int tab)
{
    auto &rows = table();
    // An index outside the table is ignored.
    if (tab >= 0 && tab < int(rows.size()))
        rows.erase(rows.begin() + tab);
}
