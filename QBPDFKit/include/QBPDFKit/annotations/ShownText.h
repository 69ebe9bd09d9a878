#pragma once

#include <QBPDFKit/page/QBPDFTextRun.h>
#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QHash>
#include <QList>
#include <QStringList>

class QBPDFAnnotation;
class QBPDFPage;

namespace qbpdf {

// The text a page shows: its own text and what the appearances of its visible form fields
// draw (filled-in values, captions, ticks), sorted into one reading order as the page text is;
// the page text alone (QBPDFTextRun::runsOfPage) when no field shows anything. A field that
// has neither an appearance nor a look the engine makes shows its entry of `drawnLines` (the
// lines the application draws in it, top down), if any. The page's annotations are read first
// when they are not yet. Main thread.
QBPDFKIT_EXPORT QList<QBPDFTextRun> shownTextRuns(QBPDFPage &page,
                                                  const QHash<const QBPDFAnnotation *, QStringList> &drawnLines = {});

} // namespace qbpdf
