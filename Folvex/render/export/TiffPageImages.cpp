/*
 * Passes each request, with the stored renderer, on to PageImaging::tiffPage and returns its image
 * unchanged.
 */
#include "render/export/TiffPageImages.h"

#include "render/export/PageImaging.h"

TiffPageImages::TiffPageImages(RZPDFBackgroundPageRenderer &renderer)
    : m_renderer(renderer)
{
}

QImage TiffPageImages::pageImage(RZPDFPage &page, int pixelsPerInch) const
{
    return PageImaging::tiffPage(m_renderer, page, pixelsPerInch);
}
