#include "model/page/LineNumberColumn.h"

#include "model/imprints/RZOnePagePDF.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace {

// Closer than this to the page's edge, the text gets its numbers nearer.
constexpr double kNarrowMargin = 28;
constexpr double kGap = 8;
constexpr double kNarrowGap = 2;
// The least room a column needs.
constexpr double kMinimumEdge = 8;
// Text scaled by its matrix reports a size this small; the line's height tells more then.
constexpr double kScaledFontSize = 1;
constexpr double kHeightFactor = 0.8;

} // namespace

std::optional<LineNumberColumn> LineNumberColumn::layout(const QList<Line> &lines,
                                                         const std::function<bool(qsizetype, qsizetype)> &sameLine)
{
    if (lines.isEmpty())
        return std::nullopt;
    const double left = std::ranges::min(lines, {}, [](const Line &line) { return line.bounds.left(); }).bounds.left();
    LineNumberColumn column;
    column.edge = left > kNarrowMargin ? left - kGap : left - kNarrowGap;
    if (column.edge < kMinimumEdge)
        return std::nullopt;
    std::optional<qsizetype> numbered;
    for (qsizetype index = 0; index < lines.size(); ++index) {
        if (numbered && sameLine(*numbered, index))
            continue;
        const Line &line = lines.at(index);
        const double size = line.fontSize > kScaledFontSize ? line.fontSize : kHeightFactor * line.bounds.height();
        // y is the lower edge: page space grows upwards.
        column.numbers.append({QString::number(column.numbers.size() + 1), line.bounds.y(), size});
        numbered = index;
    }
    return column;
}

QByteArray LineNumberColumn::pdfData(double pageHeight, const QFont &font) const
{
    return RZOnePagePDF::drawn(QSizeF(edge, pageHeight), [&](QPainter &painter) {
        for (const Number &number : numbers) {
            QFont sized = font;
            sized.setPointSizeF(number.size);
            painter.setFont(sized);
            // The painter's y grows downwards; a number's y is its line's bottom in page space.
            const double width = QFontMetricsF(sized).horizontalAdvance(number.text);
            painter.drawText(QPointF(edge - width, pageHeight - number.y), number.text);
        }
    });
}
