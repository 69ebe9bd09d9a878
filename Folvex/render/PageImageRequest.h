#pragma once

#include "render/CancelToken.h"

#include <QRectF>
#include <QSize>
#include <memory>
#include <utility>

class QBPDFPage;

// One page image asked of the background renderer by a caller that waits for it: the engine
// page upright as on screen (its content only), at `scale` pixels per point, all of it or the
// `section` of it (points from the upright page's top-left corner, y down).
struct PageImageRequest
{
    PageImageRequest() = default;
    PageImageRequest(std::shared_ptr<QBPDFPage> page, double scale, const QRectF &section = {})
        : page(std::move(page)), scale(scale), section(section)
    {
    }

    std::shared_ptr<QBPDFPage> page;
    double scale = 1;
    QRectF section;
    // Higher first among the requests still waiting.
    int priority = 0;
    // Cancelled before it is drawn, the request costs nothing and answers a null image.
    CancelToken cancel;
    // When valid, the size the image must have: where the renderer's own image comes out at
    // another size, the page is drawn into one of this size on white instead.
    QSize pixels;
};
