#pragma once

#include "ui/sidebar/PlaceholderPane.h"

// The sidebar's fourth tab: the files the document carries.
// Until its contents come, the pane names itself.
class RZAttachmentsViewController : public PlaceholderPane
{
public:
    RZAttachmentsViewController();
};
