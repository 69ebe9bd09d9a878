/*
 * Writes stroke paths as lines of text and parses such text back. Writing sends the elements
 * through the append helpers, geometry first and the pen settings after it. Reading cuts the text
 * at the separators, a piece into lines and a line into space-separated tokens; the last token
 * names the row, and the token count has to match it. Numbers are bounded on the way in: token to
 * number, number to clamped coordinate, pair to mapped point. The helpers share no state, so a bad
 * line costs just that line.
 */
#include "model/imprints/RZStrokePathString.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <optional>
#include <span>

namespace RZStrokePathString {

namespace {

// An over-long number adds nothing, so its line starts with a space or has two in a row; readPiece
// finds the empty token there and skips the line.
void appendFixed(QByteArray &out, double value, int decimals)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    // A number too long for the buffer cannot be stored: the readers clamp far below it.
    out.append(buffer, result.ec == std::errc() ? result.ptr - buffer : 0);
}

void appendPoints(QByteArray &out, std::span<const QPointF> points, const char *op)
{
    for (const QPointF &point : points) {
        appendFixed(out, point.x(), 2);
        out.append(' ');
        appendFixed(out, point.y(), 2);
        out.append(' ');
    }
    out.append(op).append('\n');
}

void appendInteger(QByteArray &out, long value, const char *name)
{
    out.append(QByteArray::number(qlonglong(value))).append(' ').append(name).append('\n');
}

// The number a token starts with, as a 32-bit float widened (0 when it starts with none).
double realOf(QByteArrayView token)
{
    // from_chars ignores the locale but refuses a leading '+', hence the step over it. Text after
    // the number is ignored: "12ab" gives 12. "nan" and "inf" parse as numbers, so the callers
    // have to test for them.
    float value = 0;
    const char *begin = token.data();
    const char *end = begin + token.size();
    if (begin != end && *begin == '+')
        ++begin;
    const auto result = std::from_chars(begin, end, value);
    if (result.ec == std::errc::result_out_of_range) {
        // Beyond single range: the largest float of that sign, which the callers clamp.
        return (begin != end && *begin == '-') ? -double(FLT_MAX) : double(FLT_MAX);
    }
    return result.ec == std::errc() ? double(value) : 0.0;
}

// from_chars leaves the value untouched when it fails, so "x" and a number too large for 32 bits
// both give 0; "1.7" gives 1.
qint32 integerOf(QByteArrayView token)
{
    qint32 value = 0;
    const char *begin = token.data();
    const char *end = begin + token.size();
    if (begin != end && *begin == '+')
        ++begin;
    std::from_chars(begin, end, value);
    return value;
}

// Infinity has to come through unclamped: cut to 1e6 it would look like a real point, and pointOf
// could no longer drop it.
double coordinate(QByteArrayView token)
{
    const double value = realOf(token);
    return std::isfinite(value) ? std::clamp(value, -kMaxCoordinate, kMaxCoordinate) : value;
}

// The limit holds before the mapping; an enlarging transform can still carry a point beyond
// kMaxCoordinate.
std::optional<QPointF> pointOf(QByteArrayView x, QByteArrayView y, const QTransform &transform)
{
    const QPointF point(coordinate(x), coordinate(y));
    if (!std::isfinite(point.x()) || !std::isfinite(point.y()))
        return std::nullopt;
    return transform.isIdentity() ? point : transform.map(point);
}

// Needs at least one token, which the splitting in readPiece supplies even for an empty line. A
// known name with the wrong count falls through the branches and changes nothing.
void readLine(RZBezierPath &path, const QList<QByteArrayView> &tokens, const QTransform &transform)
{
    const QByteArrayView last = tokens.last();
    const qsizetype n = tokens.size();
    if ((last == "m" || last == "l") && n == 3) {
        if (const auto point = pointOf(tokens[0], tokens[1], transform))
            last == "m" ? path.moveTo(*point) : path.lineTo(*point);
    } else if (last == "c" && n == 7) {
        // The end is read first, as it stands in for a bad control point: "nan 0 5 5 9 9 c" gives
        // the controls (9, 9) and (5, 5).
        const auto end = pointOf(tokens[4], tokens[5], transform);
        if (!end)
            return;
        const auto first = pointOf(tokens[0], tokens[1], transform);
        const auto second = pointOf(tokens[2], tokens[3], transform);
        path.curveTo(first.value_or(*end), second.value_or(*end), *end);
    } else if (last == "h" && n == 1) {
        path.closePath();
    } else if (last == "cap" && n == 2) {
        path.setLineCapStyle(std::clamp(integerOf(tokens[0]), 0, 2));
    } else if (last == "join" && n == 2) {
        path.setLineJoinStyle(std::clamp(integerOf(tokens[0]), 0, 2));
    } else if (last == "strokewidth" && n == 2) {
        // Unlike the points, the width is not scaled by the transform.
        const double width = realOf(tokens[0]);
        path.setLineWidth(float(std::isfinite(width) ? std::clamp(width, 0.0, kMaxWidth) : 1.0));
    } else if ((last == "filled" || last == "stroked") && n == 2) {
        // Either row marks the path as the SVG kind, since the writer emits them for that kind
        // alone.
        path.convertToSVG();
        const bool on = integerOf(tokens[0]) != 0;
        last == "filled" ? path.setFilled(on) : path.setStroked(on);
    }
}

RZBezierPath readPiece(QByteArrayView piece, const QTransform &transform)
{
    RZBezierPath path;
    QList<QByteArrayView> tokens;
    qsizetype lineStart = 0;
    // With <= the loop also takes the empty line after a final newline; it splits into one empty
    // token and is skipped.
    while (lineStart <= piece.size()) {
        qsizetype lineEnd = piece.indexOf('\n', lineStart);
        if (lineEnd < 0)
            lineEnd = piece.size();
        const QByteArrayView line = piece.sliced(lineStart, lineEnd - lineStart);
        tokens.clear();
        qsizetype tokenStart = 0;
        for (qsizetype i = 0; i <= line.size(); ++i) {
            if (i == line.size() || line[i] == ' ') {
                tokens.append(line.sliced(tokenStart, i - tokenStart));
                tokenStart = i + 1;
            }
        }
        // An empty token (doubled or trailing space) makes the count fit no row.
        if (std::none_of(tokens.cbegin(), tokens.cend(), [](QByteArrayView t) { return t.isEmpty(); }))
            readLine(path, tokens, transform);
        lineStart = lineEnd + 1;
    }
    return path;
}

} // namespace

QByteArray pathStringFromBezier(const RZBezierPath &path)
{
    QByteArray out;
    for (const RZBezierPath::Element &element : path.elements()) {
        switch (element.kind) {
        case RZBezierPath::Kind::Move:
            appendPoints(out, std::span(element.points).first(1), "m");
            break;
        case RZBezierPath::Kind::Line:
            appendPoints(out, std::span(element.points).first(1), "l");
            break;
        case RZBezierPath::Kind::Curve:
            appendPoints(out, element.points, "c");
            break;
        case RZBezierPath::Kind::Close:
            out.append("h\n");
            break;
        }
    }
    // These three lines are written even for a path without elements, so the text of a path is
    // never empty.
    appendInteger(out, path.lineCapStyle(), "cap");
    appendInteger(out, path.lineJoinStyle(), "join");
    appendFixed(out, path.lineWidth(), 3);
    out.append(" strokewidth\n");
    if (path.isSVG()) {
        appendInteger(out, path.filled() ? 1 : 0, "filled");
        appendInteger(out, path.stroked() ? 1 : 0, "stroked");
    }
    return out;
}

QByteArray pathStringFromBezierPaths(const QList<RZBezierPath> &paths)
{
    QByteArray out;
    for (const RZBezierPath &path : paths) {
        // Empty just before the first path, so the separator stands between paths and not at the
        // ends.
        if (!out.isEmpty())
            out.append("//\n");
        out.append(pathStringFromBezier(path));
    }
    return out;
}

// Empty text gives a list with one empty path, not an empty list.
QList<RZBezierPath> bezierPathsFromString(QByteArrayView text, const QTransform &transform)
{
    QList<RZBezierPath> paths;
    qsizetype start = 0;
    while (true) {
        const qsizetype separator = text.indexOf(QByteArrayView("//\n"), start);
        const qsizetype end = separator < 0 ? text.size() : separator;
        paths.append(readPiece(text.sliced(start, end - start), transform));
        if (separator < 0)
            break;
        start = separator + 3;
    }
    return paths;
}

} // namespace RZStrokePathString
