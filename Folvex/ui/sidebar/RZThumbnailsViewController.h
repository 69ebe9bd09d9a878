#pragma once

#include "ui/sidebar/PlaceholderPane.h"

// The sidebar's first tab: the document's pages in small.
// Until its contents come, the pane names itself.
class RZThumbnailsViewController : public PlaceholderPane
{
public:
    RZThumbnailsViewController();
};
