#pragma once

#include "ui/sidebar/SidebarPane.h"

#include <functional>
#include <memory>
#include <vector>

// The document window's sidebar panes, one row each, in tab order: thumbnails, bookmarks,
// annotations, attachments and form fields, then the rows added while the program runs. Each
// window makes its own panes from the rows. Main thread.
class SidebarPaneRegistry
{
public:
    struct Row
    {
        std::function<std::unique_ptr<SidebarPane>()> make;
        // A pane not shown is made and held, but has no tab.
        bool shown = true;
    };

    static const std::vector<Row> &rows();
    // The new row's tab index.
    static int add(Row row);
    // Windows made later have no pane of the tab; the rows after it move up.
    static void remove(int tab);

private:
    static std::vector<Row> &table();
};
