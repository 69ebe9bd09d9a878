#pragma once

#include <QColor>
#include <QSizeF>
#include <QString>

class QPainter;

// The pictures of the stroke controls, drawn in points with y up in a painter whose origin is
// the picture's lower left corner: a 44 × 14 line with a dash and two line ends, and an 18 × 14
// line of a width. `ink` draws; `noneInk` draws the crossed square of "no line".
class LinePreview
{
public:
    static constexpr QSizeF lineSize{44, 14};
    static constexpr QSizeF widthSize{18, 14};
    // The width pictures' tags: 0 no line, 1 to 5 points, 6 the custom width.
    static constexpr int customWidthTag = 6;

    // "start,style,end": the cache key of a line picture.
    static QString key(int start, int style, int end);
    // Style 0 draws both ends as "None" and, with `showNone`, the crossed square instead.
    static void paintLine(QPainter &painter, int start, int style, int end, bool showNone, const QColor &ink,
                          const QColor &noneInk);
    // The custom width's picture shows `customWidth` unless it is 1 to 5 (then nothing).
    static void paintWidth(QPainter &painter, int tag, double customWidth, const QColor &ink, const QColor &noneInk);
    // The tag whose picture stands for a width in the pop-up's title: widths between 0 and 1
    // show 1, others their whole points.
    static int titleTagForWidth(double width);
};
