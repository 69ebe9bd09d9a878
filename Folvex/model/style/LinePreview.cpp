/*
 * Draws the small stroke pictures into a painter the caller supplies. For a line picture, two end
 * indexes and a dash style become end names, the names decide how far the line is inset, and the
 * paths built from them are stroked with the dashed pen. A width picture is a plain line across
 * the full width whose thickness comes from its tag. Both use the crossed square for "no line" and
 * put the painter's state back, and nothing is kept between calls.
 */
#include "model/style/LinePreview.h"

#include "model/style/DashStyle.h"
#include "model/style/LineEnds.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kLineY = 7;
constexpr float kPreviewWidth = 2;
// Widths are drawn one and a half times as thick, so tag 2 gives 3 points and tag 5 gives 7.5. A
// custom width is capped at 15 first, which makes 22.5 and already covers the full height of 14.
constexpr double kWidthScale = 1.5;
constexpr double kLargestShownWidth = 15;

// Where the line starts and ends so that its end shapes fit the picture.
double insetFor(const QString &name)
{
    // The inset is taken off at both sides of the 44-point picture: with "Circle" at each end the
    // line runs from x = 10 to x = 34.
    if (name == u"Circle" || name == u"Slash" || name == u"Diamond" || name == u"Square")
        return 10;
    if (name == u"ROpenArrow" || name == u"RClosedArrow")
        return 14;
    return 6;
}

// The crossed square of "no line", its lower left corner at `corner`.
QPainterPath crossedSquare(QPointF corner)
{
    QPainterPath path;
    path.addRect(QRectF(corner, QSizeF(8, 8)));
    path.moveTo(corner);
    path.lineTo(corner + QPointF(8, 8));
    return path;
}

QPen pen(const QColor &color, double width)
{
    return QPen(color, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
}

} // namespace

QString LinePreview::key(int start, int style, int end)
{
    return QStringLiteral("%1,%2,%3").arg(start).arg(style).arg(end);
}

void LinePreview::paintLine(QPainter &painter, int start, int style, int end, bool showNone, const QColor &ink,
                            const QColor &noneInk)
{
    // Without a stroke both ends become "None", so no closed end shape is made that would be drawn
    // over the crossed square.
    const QString startName = style == DashStyle::noStroke ? LineEnds::nameAt(0) : LineEnds::nameAt(start);
    const QString endName = style == DashStyle::noStroke ? LineEnds::nameAt(0) : LineEnds::nameAt(end);
    const QPointF from(insetFor(startName), kLineY);
    const QPointF to(lineSize.width() - insetFor(endName), kLineY);
    LineEnds::Paths paths = LineEnds::generate(from, to, startName, endName, kPreviewWidth);
    QPen stroke = pen(ink, kPreviewWidth);
    // A style in neither branch keeps the solid pen, and so does "no stroke" without showNone,
    // which strokes the plain line in ink.
    if (style >= DashStyle::solid && style <= DashStyle::lastStyle) {
        DashStyle::setLinePattern(stroke, style, kPreviewWidth);
    } else if (style == DashStyle::noStroke && showNone) {
        stroke.setColor(noneInk);
        // The square is 8 wide, so its corner at (18, 3) puts its centre at (22, 7), the middle of
        // the picture.
        paths.line = crossedSquare(QPointF(18, 3));
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // With no brush, closed end shapes show as outlines, whatever brush the caller had set.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(stroke);
    painter.drawPath(paths.line);
    if (paths.fill)
        painter.drawPath(*paths.fill);
    painter.restore();
}

void LinePreview::paintWidth(QPainter &painter, int tag, double customWidth, const QColor &ink, const QColor &noneInk)
{
    QPainterPath path;
    double width = tag * kWidthScale;
    QColor color = ink;
    if (tag == 0) {
        path = crossedSquare(QPointF(5, 3));
        // Tag 0 would give a pen of width 0, which Qt draws as a one-pixel line at any scale, so
        // the square gets the thickness of tag 1.
        width = kWidthScale;
        color = noneInk;
    } else {
        if (tag == customWidthTag) {
            // Whole widths from 1 to 5 have tags of their own, so this picture stays empty for
            // them; 2.5 is drawn 3.75 thick. The negated test below also turns away a NaN.
            const bool listed = customWidth == std::floor(customWidth) && customWidth >= 1 && customWidth <= 5;
            if (listed || !(customWidth > 0))
                return;
            width = std::min(customWidth, kLargestShownWidth) * kWidthScale;
        }
        path.moveTo(0, kLineY);
        path.lineTo(widthSize.width(), kLineY);
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(pen(color, width));
    painter.drawPath(path);
    painter.restore();
}

int LinePreview::titleTagForWidth(double width)
{
    // Written as a negation so that a NaN gives 0 too.
    if (!(width > 0))
        return 0;
    // The cap keeps the conversion to int in range; 0.4 gives 1, 2.9 gives 2.
    return width < 1 ? 1 : int(std::min(width, 1000.0));
}
