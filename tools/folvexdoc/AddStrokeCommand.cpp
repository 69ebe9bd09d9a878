/*
 * Builds one stroke object from the command line, puts it on top of a page and saves the document
 * to the -o path. The option readers share one argument list and each removes what it reads, so
 * the list shrinks until only the input file is left. takeGeometry turns the shape options into a
 * Geometry, makeStroke picks the stroke class that fits it, and runAddStroke then applies width,
 * colours and dash before the object is sized and inserted. Wrong options end in DocUsageError,
 * unreadable or empty input in DocFailure, and both leave before anything is saved.
 */
#include "DocCommand.h"
#include "ImprintCommandSupport.h"
#include "OpenedDocument.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZBezierShapes.h"
#include "model/imprints/RZColorStrings.h"
#include "model/imprints/RZPDFHighlightImprint.h"
#include "model/imprints/RZPDFLineImprint.h"
#include "model/imprints/RZPDFScribbleImprint.h"
#include "model/imprints/RZStrokePathString.h"
#include "model/page/RZPDFPage.h"

#include <QFile>

#include <algorithm>
#include <cmath>

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // An unreadable file is a DocFailure rather than a DocUsageError, because the command line
    // itself was well formed.
    if (!file.open(QIODevice::ReadOnly))
        throw DocFailure{QStringLiteral("Cannot read %1.").arg(path)};
    return file.readAll();
}

// "x y" a line (spaces, tabs or commas between); lines without two finite numbers are skipped.
RZBezierPath polylineFromFile(const QString &path)
{
    RZBezierPath polyline;
    const QByteArray text = readFile(path);
    for (const QByteArray &line : text.split('\n')) {
        // Commas and tabs become spaces, then simplified() trims the ends, including a carriage
        // return, and folds runs of spaces. "10,\t20" thus becomes "10 20" and splits into two
        // parts, while "1,2,3" gives three and is skipped, as is a blank line.
        const QList<QByteArray> parts = QByteArray(line).replace(',', ' ').replace('\t', ' ').simplified().split(' ');
        if (parts.size() != 2)
            continue;
        bool okX = false;
        bool okY = false;
        const double x = parts[0].toDouble(&okX);
        const double y = parts[1].toDouble(&okY);
        if (okX && okY && std::isfinite(x) && std::isfinite(y)) {
            const double limit = RZStrokePathString::kMaxCoordinate;
            // Coordinates beyond the limit are pulled back to it, so a far-off point stays in the
            // polyline instead of being dropped.
            RZBezierShapes::addPoint(polyline, {std::clamp(x, -limit, limit), std::clamp(y, -limit, limit)});
        }
    }
    return polyline;
}

// Reads a list such as "4,2" into lengths. An empty part counts as a bad number, so "4,,2" is
// refused, and so is an empty string, which splits into one empty part; the caller therefore asks
// only when the option has a value.
QList<double> dashFrom(const QString &text)
{
    QList<double> dash;
    for (const QString &part : text.split(u',')) {
        bool ok = false;
        const double length = part.toDouble(&ok);
        if (!ok)
            throw DocUsageError{QStringLiteral("--dash needs numbers separated by commas")};
        dash.append(length);
    }
    return dash;
}

// No value means an option not given and yields nullopt, which the caller takes as "leave the
// stroke's own colour". The name is passed in only so that the message can say which option was
// wrong.
std::optional<QBPDFColor> colorFrom(const QString &text, const QString &name)
{
    if (text.isEmpty())
        return std::nullopt;
    const auto color = RZColorStrings::colorWithString(text);
    if (!color)
        throw DocUsageError{QStringLiteral("%1 needs a colour \"R, G, B, A\"").arg(name)};
    return color;
}

// The shape asked for, in one of two forms: line holds a straight line as x0, y0, x1, y1, and
// otherwise paths holds the curves. makeStroke tests line first and looks at paths only when it is
// unset.
struct Geometry
{
    std::optional<std::array<double, 4>> line;
    QList<RZBezierPath> paths;
    bool smooth = false;
};

// Removes the shape options from the arguments and checks that exactly one shape was given. Files
// named by the options are read here, so a bad one is reported before the document is opened.
Geometry takeGeometry(QStringList &arguments)
{
    Geometry geometry;
    const QString points = DocArgs::takeOption(arguments, QStringLiteral("--points"));
    const QString polygon = DocArgs::takeOption(arguments, QStringLiteral("--polygon"));
    const QString pathString = DocArgs::takeOption(arguments, QStringLiteral("--path-string"));
    geometry.smooth = DocArgs::takeFlag(arguments, QStringLiteral("--smooth"));
    // Looked up by position because four numbers follow it, unlike the other shape options, which
    // have a single value.
    const qsizetype lineAt = arguments.indexOf(QStringLiteral("--line"));
    // Each test adds 0 or 1, so the sum counts the shapes given; both 0 and 2 are refused below.
    // An option with an empty value counts as not given.
    const int given = int(lineAt >= 0) + int(!points.isEmpty()) + int(!polygon.isEmpty()) + int(!pathString.isEmpty());
    if (given != 1)
        throw DocUsageError{QStringLiteral("add-stroke needs one of --line, --points, --polygon, --path-string")};
    if (lineAt >= 0) {
        // The fourth number sits at lineAt + 4 and must be a valid index: with --line at 0 the
        // list needs at least five entries.
        if (lineAt + 4 >= arguments.size())
            throw DocUsageError{QStringLiteral("--line needs four numbers")};
        // The first pair is taken as --line, the second moved to its own option.
        arguments.insert(lineAt + 3, QStringLiteral("--line-end"));
        const auto start = ImprintArgs::takePair(arguments, QStringLiteral("--line"));
        const auto end = ImprintArgs::takePair(arguments, QStringLiteral("--line-end"));
        geometry.line = std::array<double, 4>{start->x(), start->y(), end->x(), end->y()};
    } else if (!pathString.isEmpty()) {
        geometry.paths = RZStrokePathString::bezierPathsFromString(readFile(pathString));
    } else {
        // One of the two names is known to be set here, since the count above was 1 and the other
        // two shapes are ruled out. A polygon differs from a polyline only in being closed, and an
        // empty path is left unclosed.
        RZBezierPath polyline = polylineFromFile(points.isEmpty() ? polygon : points);
        if (!polygon.isEmpty() && !polyline.isEmpty())
            polyline.closePath();
        // The list has one entry even if the file held no usable point; makeStroke finds such an
        // empty path by its element count.
        geometry.paths = {polyline};
    }
    if (geometry.smooth && points.isEmpty())
        throw DocUsageError{QStringLiteral("--smooth goes with --points")};
    return geometry;
}

// Creates the object for the page but does not insert it; the caller styles it first. A line
// returns early and ignores the highlight flag, a pairing that runAddStroke has already refused.
std::shared_ptr<RZPDFStrokeImprint> makeStroke(const Geometry &geometry, bool highlight, const std::shared_ptr<RZPDFPage> &page)
{
    if (geometry.line) {
        const auto line = RZPDFLineImprint::imprintWith(nullptr, page);
        const auto [x0, y0, x1, y1] = *geometry.line;
        line->setLineControlPointsOrigin({x0, y0}, {x1, y1});
        return line;
    }
    // One path with elements is enough, so empty paths beside it do no harm. Testing the list for
    // emptiness would not do, as a file without points still gives a list of one empty path.
    const bool drawable = std::any_of(geometry.paths.cbegin(), geometry.paths.cend(),
                                      [](const RZBezierPath &path) { return path.elementCount() > 0; });
    if (!drawable)
        throw DocFailure{QStringLiteral("The stroke has nothing to draw.")};
    std::shared_ptr<RZPDFStrokeImprint> stroke;
    if (highlight) {
        stroke = RZPDFHighlightImprint::imprintWith(nullptr, page);
    } else if (geometry.smooth) {
        const auto scribble = RZPDFScribbleImprint::imprintWith(nullptr, page);
        scribble->setBeingInitialized(true);
        scribble->setBezierPaths(geometry.paths);
        // smoothPath takes no argument and works on what the scribble holds, so the paths have to
        // be set before it.
        scribble->smoothPath();
        stroke = scribble;
    } else {
        stroke = RZPDFStrokeImprint::imprintWith(nullptr, page);
    }
    stroke->setBeingInitialized(true);
    if (!geometry.smooth)
        stroke->setBezierPaths(geometry.paths);
    return stroke;
}

// Draws a stroke object on a page and saves.
int runAddStroke(QStringList arguments, const OpenAnswers &answers)
{
    const QString out = DocArgs::takeOption(arguments, QStringLiteral("-o"));
    const qsizetype pageNumber = DocArgs::takePageNumber(arguments);
    const auto width = ImprintArgs::takeNumber(arguments, QStringLiteral("--width"));
    const auto color = colorFrom(DocArgs::takeOption(arguments, QStringLiteral("--color")), QStringLiteral("--color"));
    const auto fill = colorFrom(DocArgs::takeOption(arguments, QStringLiteral("--fill")), QStringLiteral("--fill"));
    const QString dash = DocArgs::takeOption(arguments, QStringLiteral("--dash"));
    const bool highlight = DocArgs::takeFlag(arguments, QStringLiteral("--highlight"));
    const Geometry geometry = takeGeometry(arguments);
    // Must follow the last option reader: only then is the input file all that should remain, and
    // an unknown option shows up as a surplus argument.
    DocArgs::expectPositional(arguments, 1);
    if (out.isEmpty() || pageNumber == 0)
        throw DocUsageError{QStringLiteral("add-stroke needs -o OUT and --page N")};
    if (width && *width < 0)
        throw DocUsageError{QStringLiteral("--width needs a number from 0")};
    if (highlight && geometry.line)
        throw DocUsageError{QStringLiteral("--highlight goes with points, a polygon or a path string")};

    const OpenedDocument opened = openDocument(arguments.first(), answers);
    const auto page = ImprintArgs::page(*opened.document, pageNumber);
    const auto stroke = makeStroke(geometry, highlight, page);
    // makeStroke returns a line without setting this, so it is set here for whichever kind came
    // back.
    stroke->setBeingInitialized(true);
    // Options that were not given are skipped, which leaves the new object's own values in place.
    if (width)
        stroke->setStrokeWidthF(float(*width));
    if (color)
        stroke->storedForm().setColor(color);
    if (fill)
        stroke->setFillColor(fill);
    if (!dash.isEmpty())
        stroke->setPatternArray(dashFrom(dash));
    // Called once shape, width and dash are set, and before the drawn bounds are read for the
    // printed line.
    stroke->sizeToFit();
    const qsizetype index = page->insertImprintOnTop(stroke);
    const QRectF box = stroke->geometry().drawnBounds();
    saveDocument(*opened.document, out);
    // The index counts from 0 and is printed from 1. The five strings go in through one arg call,
    // so a percent sign in one of them cannot be taken for a placeholder of the next.
    writeLine(QStringLiteral("added %1 %2 %3 %4 %5 %6 %7")
                  .arg(pageNumber)
                  .arg(index + 1)
                  .arg(stroke->className(), twoDecimals(box.left()), twoDecimals(box.top()), twoDecimals(box.right()),
                       twoDecimals(box.bottom())));
    return 0;
}

const DocCommand addStrokeCommand(
    "add-stroke",
    "add-stroke FILE -o OUT --page N (--line X0 Y0 X1 Y1 | --points FILE.txt [--smooth] | --polygon FILE.txt | "
    "--path-string FILE.txt) [--width W] [--color C] [--fill C] [--dash L,G...] [--highlight]",
    "draws a line, scribble, polygon, path or highlighter stroke on a page", runAddStroke);

} // namespace
