#pragma once

#include "model/export/PageImageSource.h"

class RZPDFBackgroundPageRenderer;

// Page images as a TIFF export draws them (PageImaging::tiffPage): each page with its objects in
// RGB, size limited, asked of the renderer. Main thread.
class TiffPageImages : public PageImageSource
{
public:
    explicit TiffPageImages(RZPDFBackgroundPageRenderer &renderer);

    QImage pageImage(RZPDFPage &page, int pixelsPerInch) const override;

private:
    RZPDFBackgroundPageRenderer &m_renderer;
};
