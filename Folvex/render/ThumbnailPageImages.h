#pragma once

#include "model/export/PageImageSource.h"

// Page images drawn as thumbnails are (PageDrawing::renderThumbnail): each page with its objects
// on white at the asked resolution, lower where the page would pass the bitmap limit. What a
// TIFF save draws. Main thread.
class ThumbnailPageImages : public PageImageSource
{
public:
    QImage pageImage(RZPDFPage &page, int pixelsPerInch) const override;
};
