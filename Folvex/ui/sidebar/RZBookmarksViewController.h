#pragma once

#include "ui/sidebar/PlaceholderPane.h"

// The sidebar's second tab: the document's outline and the user's bookmarks.
// Until its contents come, the pane names itself.
class RZBookmarksViewController : public PlaceholderPane
{
public:
    RZBookmarksViewController();
};
