#pragma once

#include "ui/sidebar/PlaceholderPane.h"

// The form fields pane: the document's fields. The sidebar holds it without a tab.
// Until its contents come, the pane names itself.
class RZFormFieldsViewController : public PlaceholderPane
{
public:
    RZFormFieldsViewController();
};
