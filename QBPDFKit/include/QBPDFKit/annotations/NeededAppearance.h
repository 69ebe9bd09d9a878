#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

class QBPDFAnnotation;

namespace qbpdf {

// Whether a form field's stored look gives way to one made from its value: while the form asks
// readers to make appearances ("NeedAppearances" true in "AcroForm"), the stored look of a text
// or choice field read from the file may be empty or stale, so it is drawn from its value as a
// field without one is, until this program stores a look for it. Buttons keep theirs: "AS"
// picks among their stored states. Nothing is written: the file keeps its "AP".
class QBPDFKIT_EXPORT NeededAppearance
{
public:
    static bool storedLookStale(const QBPDFAnnotation &annotation);
};

} // namespace qbpdf
