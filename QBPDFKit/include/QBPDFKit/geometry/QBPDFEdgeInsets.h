#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

// Distances from the four edges of a rectangle inwards. In PDF space (y upwards) `bottom` is the
// inset at the low-y edge and `top` the one at the high-y edge; the PDF array form (an
// annotation's /RD entry) is [left bottom right top].
struct QBPDFKIT_EXPORT QBPDFEdgeInsets
{
    double left = 0;
    double right = 0;
    double top = 0;
    double bottom = 0;

    friend bool operator==(const QBPDFEdgeInsets &, const QBPDFEdgeInsets &) = default;
};
