#pragma once

#include "ui/sidebar/PlaceholderPane.h"

// The sidebar's third tab: the document's annotations, page by page.
// Until its contents come, the pane names itself.
class RZAnnotationsViewController : public PlaceholderPane
{
public:
    RZAnnotationsViewController();
};
