/*
 * Turns paths and a style into PDF content stream text and wraps it into a single page.
 * dataWithPDF first sets transparency and blending, then the stroke colour and dash, and then
 * writes path by path. Cap, join and width are written again for each stroked path, since they can
 * differ between paths. Without a colour or a positive width nothing is stroked, and only the fill
 * colour can show.
 */
#include "model/imprints/RZPDFStrokeRenderer.h"

#include "model/imprints/RZOnePagePDF.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

QByteArray colorOperator(const QBPDFColor &color, bool stroking)
{
    QByteArray text;
    // In a content stream the operands come before their operator, so the components are written
    // first and the colour model then picks the operator. Capitals set the stroke colour, small
    // letters the fill colour.
    for (const double component : color.components())
        text += RZOnePagePDF::number(std::clamp(component, 0.0, 1.0)) + ' ';
    switch (color.model()) {
    case QBPDFColor::Model::Gray:
        return text + (stroking ? "G\n" : "g\n");
    case QBPDFColor::Model::RGB:
        return text + (stroking ? "RG\n" : "rg\n");
    case QBPDFColor::Model::CMYK:
        return text + (stroking ? "K\n" : "k\n");
    }
    return {};
}

QByteArray dashOperator(const QList<double> &dash)
{
    QByteArray text("[");
    for (const double length : dash)
        text += RZOnePagePDF::number(length) + ' ';
    // The phase 0 starts the pattern at the beginning of its first dash.
    return text + "] 0 d\n";
}

QByteArray lineStyle(const RZBezierPath &path, double width)
{
    // PDF defines caps and joins 0 to 2 only, so a value of 5 is written as 2.
    return RZOnePagePDF::number(width) + " w " + QByteArray::number(std::clamp(path.lineCapStyle(), 0, 2)) + " J "
        + QByteArray::number(std::clamp(path.lineJoinStyle(), 0, 2)) + " j\n";
}

QByteArray point(QPointF p)
{
    return RZOnePagePDF::number(p.x()) + ' ' + RZOnePagePDF::number(p.y());
}

} // namespace

QList<double> RZPDFStrokeRenderer::usableDash(const QList<double> &pattern)
{
    if (pattern.size() < 2)
        return {};
    // The cut comes first, so only the entries kept are judged: an unreadable 70th entry does no
    // harm.
    const QList<double> cut = pattern.first(std::min(pattern.size(), kMaxDashEntries));
    const bool readable = std::all_of(cut.cbegin(), cut.cend(), [](double length) {
        return std::isfinite(length) && length >= 0 && length <= 10000;
    });
    // Zero-length dashes and gaps are kept (the dash table ends its rows with them), but a
    // period this short would keep a stroker busy without end.
    const double period = std::accumulate(cut.cbegin(), cut.cend(), 0.0);
    // The pattern 0, 3 passes with a period of 3, while 0, 0.005 falls short of the least period
    // and draws solid.
    return readable && period >= kLeastDashPeriod ? cut : QList<double>();
}

QByteArray RZPDFStrokeRenderer::pathOperators(const RZBezierPath &path)
{
    QByteArray text;
    // A starting size to save reallocations; the array grows when the text is longer.
    text.reserve(path.elementCount() * 16);
    for (const RZBezierPath::Element &element : path.elements()) {
        switch (element.kind) {
        case RZBezierPath::Kind::Move:
            text += point(element.points[0]) + " m\n";
            break;
        case RZBezierPath::Kind::Line:
            text += point(element.points[0]) + " l\n";
            break;
        case RZBezierPath::Kind::Curve:
            // The operator c takes two control points and then the end point, so the element must
            // hold them in that order.
            text += point(element.points[0]) + ' ' + point(element.points[1]) + ' ' + point(element.points[2]) + " c\n";
            break;
        case RZBezierPath::Kind::Close:
            text += "h\n";
            break;
        }
    }
    return text;
}

QByteArray RZPDFStrokeRenderer::dataWithPDF(const QList<RZBezierPath> &paths, QSizeF pageSize, const Style &style)
{
    QByteArray content("q\n");
    QByteArray resources("<< >>");
    const double strokeAlpha = style.color ? style.color->alpha() : 1.0;
    const double fillAlpha = style.fillColor ? style.fillColor->alpha() : 1.0;
    // An opaque, normally blended style needs no graphics state, and the page's resources then
    // stay empty.
    if (style.multiply || strokeAlpha < 1 || fillAlpha < 1) {
        // CA applies to stroking and ca to filling, so the two colours keep separate alphas.
        QByteArray state = "<< /Type /ExtGState /CA " + RZOnePagePDF::number(std::clamp(strokeAlpha, 0.0, 1.0))
            + " /ca " + RZOnePagePDF::number(std::clamp(fillAlpha, 0.0, 1.0));
        if (style.multiply)
            state += " /BM /Multiply";
        resources = "<< /ExtGState << /FolvexStroke " + state + " >> >> >>";
        content += "/FolvexStroke gs\n";
    }
    const QList<double> dash = usableDash(style.dash);
    // PDF draws a line of width 0 as the thinnest the device can show, so a zero width has to skip
    // stroking altogether.
    const bool stroking = style.width > 0 && style.color;
    if (stroking) {
        content += colorOperator(*style.color, true);
        if (!dash.isEmpty())
            content += dashOperator(dash);
    }
    for (const RZBezierPath &path : paths) {
        if (path.isEmpty())
            continue;
        // Painting with S or f ends the current path, so these operators are written again before
        // each of them.
        const QByteArray operators = pathOperators(path);
        if (stroking && path.isSVG()) {
            if (path.filled())
                content += colorOperator(*style.color, false) + operators + "f\n";
            // The path's own width is scaled by the style's: 2 in the path and 1.5 in the style
            // stroke at 3.
            if (path.stroked())
                content += lineStyle(path, double(path.lineWidth()) * style.width) + operators + "S\n";
        } else if (stroking) {
            content += lineStyle(path, style.width) + operators + "S\n";
        }
        if (style.fillColor)
            content += colorOperator(*style.fillColor, false) + operators + "f\n";
    }
    // Balances the q at the start, so the graphics state set above ends here.
    content += "Q\n";
    RZOnePagePDF pdf;
    return pdf.finish(pageSize, content, resources);
}
