/*
 * Sorts a tool's family into its editing bar group; the switch has no default, so compilers can
 * warn about a family without a case.
 */
#include "model/view/tools/ToolDescriptor.h"

int ToolDescriptor::editingBarGroup() const
{
    switch (family) {
    case Family::formField:
        return 4;
    case Family::text:
    case Family::markup:
    case Family::scribble:
        return 2;
    case Family::polygon:
    case Family::shape:
    case Family::callout:
        return 3;
    case Family::none:
        break;
    }
    return 0;
}
