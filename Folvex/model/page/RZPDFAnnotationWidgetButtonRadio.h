#pragma once

#include "model/page/RZPDFAnnotationWidgetButton.h"

// A radio button: a class of its own so that scripts and the form tools can tell the kinds apart.
class RZPDFAnnotationWidgetButtonRadio final : public RZPDFAnnotationWidgetButton
{
public:
    using RZPDFAnnotationWidgetButton::RZPDFAnnotationWidgetButton;
};
