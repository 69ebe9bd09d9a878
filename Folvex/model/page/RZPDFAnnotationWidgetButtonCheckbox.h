#pragma once

#include "model/page/RZPDFAnnotationWidgetButton.h"

// A check box: a class of its own so that scripts and the form tools can tell the kinds apart.
class RZPDFAnnotationWidgetButtonCheckbox final : public RZPDFAnnotationWidgetButton
{
public:
    using RZPDFAnnotationWidgetButton::RZPDFAnnotationWidgetButton;
};
