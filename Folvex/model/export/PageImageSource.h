#pragma once

#include <QImage>

class RZPDFPage;

// Where an export gets its page images from: the render layer draws them, and whoever starts the
// export hands one in, since the model draws nothing itself. Main thread (page objects are drawn
// too).
class PageImageSource
{
public:
    virtual ~PageImageSource() = default;

    // The page with its objects at `pixelsPerInch`, or lower for a page too large for it (the
    // image's dots per meter say the resolution drawn at); null when it cannot be drawn.
    virtual QImage pageImage(RZPDFPage &page, int pixelsPerInch) const = 0;
};
