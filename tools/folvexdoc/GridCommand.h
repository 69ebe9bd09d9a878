#pragma once

#include "DocCommand.h"

// "hit FILE --width W --at X Y [--facing none|ltr|rtl] [--zoom Z]": what the thumbnail grid has
// under a point, "page P" or "gap G". The hit command hands over when --width is given.
int runGridHit(QStringList arguments, const OpenAnswers &answers);
