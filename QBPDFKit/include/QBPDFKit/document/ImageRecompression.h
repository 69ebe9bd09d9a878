#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QtGlobal>

class QBPDFDocument;

namespace qbpdf {

// Resamples the images the pages draw above `dpi` (at the smallest size any page draws them) down
// to it, their soft masks and masks with them, and stores one-bit images as CCITT Group 4.
// Images of annotations' normal appearances count too, and Group 4 images are read; inline
// images and images the engine cannot decode stay as they are. The number of image streams changed.
QBPDFKIT_EXPORT qsizetype recompressImages(QBPDFDocument &document, double dpi);

} // namespace qbpdf
