#pragma once

#include <QByteArray>
#include <QFont>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <functional>
#include <optional>

// The column of line numbers put left of chosen text lines: where each number goes and the
// one-page PDF that draws them. Positions are in imprint space (points from the lower-left
// corner of the page's cropped media box).
struct LineNumberColumn
{
    // A text line: its bounds and the font size of its first text run (0 when it has none).
    struct Line
    {
        QRectF bounds;
        double fontSize = 0;
    };
    // A number, right-aligned so that it ends at the column's edge, on a line's bottom.
    struct Number
    {
        QString text;
        double y = 0;
        double size = 0;
    };

    // The column's right edge: 8 points left of the text, or 2 when the text starts within 28
    // points of the page's left edge.
    double edge = 0;
    QList<Number> numbers;

    // The numbers 1, 2, 3 … for the lines in order, a line on the same line as the last one
    // numbered (`sameLine(numbered, line)`, indexes into `lines`) getting none. None when there
    // is no line, or no room: the edge would lie less than 8 points from the page's left edge.
    static std::optional<LineNumberColumn> layout(const QList<Line> &lines,
                                                  const std::function<bool(qsizetype, qsizetype)> &sameLine);
    // The numbers drawn in `font` at their sizes on a page of the column's width and
    // `pageHeight`. Needs a QGuiApplication.
    QByteArray pdfData(double pageHeight, const QFont &font) const;
};
