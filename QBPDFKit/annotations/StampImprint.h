#pragma once

#include <QBPDFKit/page/QBPDFImprint.h>

#include <optional>

class QBPDFAnnotationStamp;

namespace qbpdf {

// The imprint a rubber stamp gives when its look is stamped into page content
// (QBPDFPage::embed): its normal appearance as a one-page PDF, opened keeping its page objects
// and rotation, placed at the annotation's rectangle. None when the stamp has no appearance or
// the appearance does not open as a document with a page. Main thread.
std::optional<QBPDFImprint> imprintOfStamp(QBPDFAnnotationStamp &stamp);

}
