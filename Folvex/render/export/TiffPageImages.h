#pragma once

#include "model/export/PageImageSource.h"

// Page images as a TIFF export draws them (PageImaging::tiffPage): each page with its objects in
// RGB, size limited. Main thread.
class TiffPageImages : public PageImageSource
{
public:
    QImage pageImage(RZPDFPage &page, int pixelsPerInch) const override;
};
