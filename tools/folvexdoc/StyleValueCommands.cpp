/*
 * Four commands that show how line, dash, fill and shadow styles are encoded and drawn. They need
 * no document: each reads its style from the arguments, passes it to the model class and prints
 * the result as text, and the line preview and the fill style can also paint to a file. Both
 * painters flip the vertical axis first, so the model's drawing code works with the origin at the
 * bottom left.
 */
#include "DocCommand.h"

#include "model/style/DashStyle.h"
#include "model/style/FillStyle.h"
#include "model/style/LinePreview.h"
#include "model/style/ShadowStyle.h"
#include "model/view/style/ToolStyleDefaults.h"

#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>

using namespace Qt::StringLiterals;

namespace {

// A missing option and one that is no whole number end in the same usage error, because an empty
// text does not convert either.
int integerOption(QStringList &arguments, const QString &name, const QString &command)
{
    const QString text = DocArgs::takeOption(arguments, name);
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok)
        throw DocUsageError{u"%1 needs %2 N"_s.arg(command, name)};
    return value;
}

// The pop-up's picture of a line as a one-page PDF of its size, drawn in black with the "no
// line" square in light grey.
int runLinePreview(QStringList arguments, const OpenAnswers &)
{
    const int start = integerOption(arguments, u"--start"_s, u"line-preview"_s);
    const int style = integerOption(arguments, u"--style"_s, u"line-preview"_s);
    const int end = integerOption(arguments, u"--end"_s, u"line-preview"_s);
    const bool showNone = DocArgs::takeFlag(arguments, u"--show-none"_s);
    const QString out = DocArgs::takeOption(arguments, u"-o"_s);
    DocArgs::expectPositional(arguments, 0);
    if (out.isEmpty())
        throw DocUsageError{u"line-preview needs -o OUT.pdf"_s};
    QPdfWriter writer(out);
    // At 72 dots per inch one painter unit is one point, so the preview's own measures need no
    // scaling.
    writer.setResolution(72);
    writer.setPageSize(QPageSize(LinePreview::lineSize, QPageSize::Point));
    // Without margins the painter's origin is the page corner and the line's size fills the page
    // exactly.
    writer.setPageMargins(QMarginsF());
    QPainter painter;
    // begin() fails when the output file cannot be opened for writing.
    if (!painter.begin(&writer))
        throw DocFailure{u"The file \"%1\" could not be written."_s.arg(out)};
    // Together with the scale below, this maps a point at height y to the page height minus y.
    // With the two calls swapped, the drawing would land outside the page.
    painter.translate(0, LinePreview::lineSize.height());
    painter.scale(1, -1);
    LinePreview::paintLine(painter, start, style, end, showNone, Qt::black, Qt::lightGray);
    painter.end();
    writeLine(u"key "_s + LinePreview::key(start, style, end));
    return 0;
}

// A dash style as its pattern array, or a pattern array as the style pop-up reads it.
int runDash(QStringList arguments, const OpenAnswers &)
{
    const QString style = DocArgs::takeOption(arguments, u"--style"_s);
    const QString pattern = DocArgs::takeOption(arguments, u"--pattern"_s);
    DocArgs::expectPositional(arguments, 0);
    // The two are equal when both options are missing or both are given, and either case is an
    // error.
    if (style.isEmpty() == pattern.isEmpty())
        throw DocUsageError{u"dash needs --style S or --pattern LIST|solid|none"_s};
    if (!style.isEmpty()) {
        bool ok = false;
        // The flag is set while the array is being made, so it is tested afterwards; the array
        // made from a failed conversion's 0 is never printed.
        const QList<double> array = DashStyle::patternArrayFromStyle(style.toInt(&ok));
        if (!ok)
            throw DocUsageError{u"dash: --style needs a number"_s};
        QStringList numbers;
        for (const double n : array)
            numbers.append(QString::number(n));
        // An empty pattern means a line without gaps and is printed as a word, so the output line
        // is never left without a value.
        writeLine(u"pattern "_s + (array.isEmpty() ? u"solid"_s : numbers.join(u',')));
        return 0;
    }
    // Only the word "none" is translated, to the marker the defaults use for no pattern; other
    // text, "solid" included, goes to the parser as it is.
    const auto array = ToolStyleDefaults::patternFrom(pattern == u"none"_s ? ToolStyleDefaults::nilMarker : pattern);
    if (!array)
        throw DocUsageError{u"dash: \"%1\" is not a list of lengths"_s.arg(pattern)};
    writeLine(u"style %1"_s.arg(DashStyle::styleOf(*array)));
    return 0;
}

// "--paint W H" taken out of the arguments; none when absent.
std::optional<QSize> takePaintSize(QStringList &arguments)
{
    const qsizetype at = arguments.indexOf(u"--paint"_s);
    if (at < 0)
        return std::nullopt;
    bool okWidth = false;
    bool okHeight = false;
    const QSize size(arguments.value(at + 1).toInt(&okWidth), arguments.value(at + 2).toInt(&okHeight));
    // The upper bound limits memory as well: at four bytes a pixel, 10000 by 10000 already takes
    // 400 million bytes.
    if (!okWidth || !okHeight || size.width() < 1 || size.height() < 1 || size.width() > 10000 || size.height() > 10000)
        throw DocUsageError{u"fill-style: --paint needs a width and a height from 1 to 10000"_s};
    arguments.remove(at, 3);
    return size;
}

// A fill style's type and text form, and when asked its painting of a rectangle.
int runFillStyle(QStringList arguments, const OpenAnswers &)
{
    const auto size = takePaintSize(arguments);
    const QString out = DocArgs::takeOption(arguments, u"-o"_s);
    DocArgs::expectPositional(arguments, 1);
    if (size && out.isEmpty())
        throw DocUsageError{u"fill-style: --paint W H needs -o OUT.png"_s};
    const FillStyle fill = FillStyle::fromString(arguments.first());
    writeLine(u"type %1"_s.arg(int(fill.type())));
    writeLine(u"string "_s + fill.asString());
    // Without --paint the text form is the whole result, and a -o given alone is ignored.
    if (!size)
        return 0;
    QImage image(*size, QImage::Format_ARGB32);
    // A new QImage has undefined contents, so it is cleared before painting; whatever the fill
    // leaves uncovered stays transparent in the PNG.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.translate(0, size->height());
    painter.scale(1, -1);
    const QRectF rect(QPointF(0, 0), QSizeF(*size));
    QPainterPath path;
    path.addRect(rect);
    fill.fillPath(painter, path, rect, 0);
    // The painter has to let go of the image before it is saved.
    painter.end();
    if (!image.save(out, "PNG"))
        throw DocFailure{u"The file \"%1\" could not be written."_s.arg(out)};
    return 0;
}

// Printing the parsed style back as text shows what the parser kept of the input.
int runShadowStyle(QStringList arguments, const OpenAnswers &)
{
    DocArgs::expectPositional(arguments, 1);
    const ShadowStyle shadow = ShadowStyle::fromString(arguments.first());
    writeLine(u"enabled "_s + yesNo(shadow.isEnabled()));
    writeLine(u"string "_s + shadow.asString());
    return 0;
}

const DocCommand linePreviewCommand("line-preview", "line-preview --start I --style S --end J [--show-none] -o OUT.pdf",
                                    "the stroke style pop-up's picture of a dash and line ends as a PDF",
                                    runLinePreview);
const DocCommand dashCommand("dash", "dash --style S | --pattern LIST|solid|none",
                             "a dash style's pattern array, or the style of a pattern array", runDash);
const DocCommand fillStyleCommand("fill-style", "fill-style TEXT [--paint W H -o OUT.png]",
                                  "reads a fill style's text form, and paints a rectangle with it", runFillStyle,
                                  DocCommand::Needs::Gui);
const DocCommand shadowStyleCommand("shadow-style", "shadow-style TEXT", "reads a shadow style's text form",
                                    runShadowStyle);

} // namespace
