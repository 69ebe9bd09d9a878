#pragma once

#include "model/export/PrintOptions.h"

#include <QImage>

class RZPDFImprint;
class RZPDFPage;

// A page with its objects as it goes to paper, under the print options, for sheets printed as
// images (a document that may not be printed at full resolution). Content images are part of
// the content; pop-ups are never drawn, as other readers do not draw them. Main thread.
namespace PageOutput {

// Whether the object goes on paper: never content images and pop-ups, text boxes only with
// comments, sticky notes only with notes, others by their print flag.
bool printsObject(const RZPDFImprint &imprint, const PrintOptions &options);
// The page at `dotsPerInch` on white: the content (unless only objects print) and the objects
// that print. Null, after one log line, when the content cannot
// be drawn.
QImage imageForPrint(RZPDFPage &page, const PrintOptions &options, double dotsPerInch);

} // namespace PageOutput
