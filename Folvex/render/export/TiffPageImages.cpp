#include "render/export/TiffPageImages.h"

#include "render/export/PageImaging.h"

QImage TiffPageImages::pageImage(RZPDFPage &page, int pixelsPerInch) const
{
    return PageImaging::tiffPage(page, pixelsPerInch);
}
