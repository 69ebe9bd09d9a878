#pragma once

#include "model/imprints/RZBezierPath.h"

#include <QBPDFKit/graphics/QBPDFColor.h>

#include <QByteArray>
#include <QList>
#include <QSizeF>
#include <optional>

// Writes stroke objects' paths as PDF path operators into a one-page PDF: vector, exact, no
// raster step. Each path is stroked, then filled over its stroke; paths of the SVG kind fill
// and stroke as they say, in the stroke colour. Highlighter strokes darken what is under them
// through a multiply blend mode in an ExtGState, which also carries colour alpha.
class RZPDFStrokeRenderer
{
public:
    struct Style
    {
        std::optional<QBPDFColor> color;
        std::optional<QBPDFColor> fillColor;
        float width = 0;
        QList<double> dash;
        bool multiply = false;
    };

    // Dash patterns are cut to this many entries.
    static constexpr qsizetype kMaxDashEntries = 64;

    // A pattern whose lengths add up to less than this draws solid.
    static constexpr double kLeastDashPeriod = 0.01;

    // A dash pattern a stroker can draw, as it is (zeros included), or empty for a solid line:
    // fewer than two entries, an entry that is not a finite number from 0 to 10,000, or lengths
    // adding up to less than kLeastDashPeriod (all zeros, or tiny dashes that would keep a
    // stroker busy without end) give solid; longer patterns are cut to 64 entries.
    static QList<double> usableDash(const QList<double> &pattern);

    // One page of `pageSize` drawing `paths`, whose coordinates are the page's.
    static QByteArray dataWithPDF(const QList<RZBezierPath> &paths, QSizeF pageSize, const Style &style);

    // The content stream operators of `path`'s elements.
    static QByteArray pathOperators(const RZBezierPath &path);
};
