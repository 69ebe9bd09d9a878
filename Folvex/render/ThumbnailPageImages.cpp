#include "render/ThumbnailPageImages.h"

#include "render/PageDrawing.h"

QImage ThumbnailPageImages::pageImage(RZPDFPage &page, int pixelsPerInch) const
{
    const QSizeF size = PageDrawing::drawableBounds(page).size();
    QImage image = PageDrawing::renderThumbnail(page, size.width() * pixelsPerInch / 72);
    // A page too large for the asked resolution is drawn at a lower one; the image says which,
    // so that it still shows at the page's size.
    const int dotsPerMeter = qRound(PageDrawing::cappedScale(size, pixelsPerInch / 72.0) * 72 / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return image;
}
