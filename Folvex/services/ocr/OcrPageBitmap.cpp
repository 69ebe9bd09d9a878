/*
 * Renders a page at 300/72, about 4.17 pixels per point, and stamps the matching resolution on it.
 */
#include "services/ocr/OcrPageBitmap.h"

#include "render/RZPDFImager.h"

#include <QBPDFKit/document/QBPDFDocument.h>

QImage OcrPageBitmap::ofPage(const std::shared_ptr<QBPDFDocument> &document, qsizetype index)
{
    const auto page = document ? document->pageAtIndex(quint64(index)) : nullptr;
    if (!page)
        return {};
    QImage bitmap = RZPDFImager::imagerForDocument(document)->uprightImage(*page, kDotsPerInch / 72);
    // An inch is 0.0254 metres, so 300 becomes 11811 after rounding.
    const int dotsPerMeter = qRound(kDotsPerInch / 0.0254);
    bitmap.setDotsPerMeterX(dotsPerMeter);
    bitmap.setDotsPerMeterY(dotsPerMeter);
    return bitmap;
}
