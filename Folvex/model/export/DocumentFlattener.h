#pragma once

#include "model/document/DocumentAlert.h"

#include <QString>
#include <QtGlobal>
#include <functional>

class RZPDFDocument;

// Flattening: a plain PDF in which every page shows its page objects as part of its content
// (each object shown on screen is stamped into the page as a form XObject; the page keeps no
// annotations), so that other readers show what the application shows and nothing stays
// editable (FlattenedCopy). The page content is kept as it is: text stays text. The pages are
// copies; the document itself does not change. The file is written beside the target and
// renamed over it only when every page was flattened: a cancelled or failed flattening leaves
// the target as it was. Main thread.
namespace DocumentFlattener {

// Receives the number of pages done; answers false to cancel.
using Progress = std::function<bool(qsizetype pagesDone)>;

// True when every page was written to `path`.
bool flattenToURL(RZPDFDocument &document, const QString &path, const Progress &progress = {},
                  DocumentAlert *error = nullptr);

} // namespace DocumentFlattener
