#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QList>
#include <QString>
#include <QtGlobal>

class QBPDFDocument;

namespace qbpdf {

// What recompressImages did.
struct ImageRecompressionReport
{
    // An image that needed recompressing and stays as it was, and why.
    struct KeptImage
    {
        quint32 objectNumber; // 0 for a direct stream
        QString reason;
    };
    qsizetype changed = 0; // image streams changed
    QList<KeptImage> kept;
};

// Resamples the images the pages draw above `dpi` (at the smallest size any page draws them) down
// to it, their soft masks and masks with them, and stores one-bit images as CCITT Group 4.
// Images of annotations' normal appearances count too, and Group 4 images are read; inline
// images stay as they are. Images whose samples the engine cannot read (JBIG2, JPEG 2000), and
// images whose new stream would not be smaller, keep their original and are reported as kept.
// Main thread.
QBPDFKIT_EXPORT ImageRecompressionReport recompressImages(QBPDFDocument &document, double dpi);

} // namespace qbpdf
