/*
 * Turns SVG data into a tree of named groups and paths, and sorts the drawings in it into marks.
 * importData parses the XML and has processNode walk it once, filling m_tree; marks only reads
 * that tree and gives an empty list while there is none. Path data and point lists go through a
 * PathDataReader made for that one text, which tracks the current point and drops what it cannot
 * store. Lines, circles and the style attributes are read directly from the element.
 */
#include "model/library/SvgMarks.h"

#include "model/imprints/RZBezierShapes.h"
#include "model/imprints/RZStrokePathString.h"
#include "model/library/XmlTree.h"
#include "platform/QBLogging.h"

#include <array>
#include <charconv>
#include <cmath>

namespace {

// Numbers one command reads at most.
constexpr int kNumberLimit = 1000;
using Numbers = std::array<double, kNumberLimit>;

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// Checks the bounds itself, so callers may ask about an index past the end. Only ASCII digits
// count, the ones std::from_chars can read.
bool isDigit(QStringView text, qsizetype index)
{
    return index < text.size() && text[index] >= u'0' && text[index] <= u'9';
}

qsizetype skipDigits(QStringView text, qsizetype index)
{
    while (isDigit(text, index))
        ++index;
    return index;
}

// A decimal number (sign, digits, point, exponent) at `index`, which moves past it; none
// without one. A number too large for a double reads as infinite.
std::optional<double> scanNumber(QStringView text, qsizetype &index)
{
    // The scan runs on a copy of the index, so a failed one leaves the caller where it was. A
    // number ends where the next cannot belong to it, so no separator is needed: "10-20" reads as
    // 10 and -20, and "1.5.5" as 1.5 and .5.
    qsizetype end = index;
    if (end < text.size() && (text[end] == u'+' || text[end] == u'-'))
        ++end;
    const qsizetype integerStart = end;
    end = skipDigits(text, end);
    // Digits on one side of the point are enough: "5." and ".5" are numbers, while "." and "-"
    // alone are not.
    bool hasDigits = end > integerStart;
    if (end < text.size() && text[end] == u'.') {
        const qsizetype fractionStart = end + 1;
        end = skipDigits(text, fractionStart);
        hasDigits = hasDigits || end > fractionStart;
    }
    if (!hasDigits)
        return std::nullopt;
    if (end < text.size() && (text[end] == u'e' || text[end] == u'E')) {
        qsizetype exponent = end + 1;
        if (exponent < text.size() && (text[exponent] == u'+' || text[exponent] == u'-'))
            ++exponent;
        // The exponent is taken only with a digit in it. In "2em" the number is 2, and the index
        // stops before the "e".
        if (isDigit(text, exponent))
            end = skipDigits(text, exponent);
    }
    QByteArray latin = text.sliced(index, end - index).toLatin1();
    // std::from_chars takes a leading minus but no plus.
    if (latin.startsWith('+'))
        latin.remove(0, 1);
    double value = 0;
    const auto [last, error] = std::from_chars(latin.constData(), latin.constData() + latin.size(), value);
    // from_chars leaves the value alone when it is out of range, so the exponent's sign decides:
    // "1e-400" becomes 0 and "-1e400" minus infinity. Points with an infinite coordinate are later
    // refused by stored().
    if (error == std::errc::result_out_of_range)
        value = latin.contains("e-") || latin.contains("E-") ? 0 : (latin.startsWith('-') ? -INFINITY : INFINITY);
    index = end;
    return value;
}

// The number a numeric attribute starts with, as a 32-bit float; 0 when there is none.
double attributeNumber(const XmlTree::Node &node, const QString &key)
{
    const QString value = node.attribute(key).value_or(QString()).trimmed();
    qsizetype index = 0;
    const double number = float(scanNumber(value, index).value_or(0));
    // "12px" gives 12, as the rest is not looked at. An infinite number gives 0 and is not clamped
    // to the limit.
    return std::isfinite(number) ? std::clamp(number, -RZStrokePathString::kMaxCoordinate, RZStrokePathString::kMaxCoordinate) : 0;
}

// Reads path data into a path, keeping the current point and the subpath's start itself so that
// long data stays linear.
class PathDataReader
{
public:
    explicit PathDataReader(QStringView text) : m_text(text) { }

    RZBezierPath read()
    {
        // Each round consumes at least one character, so the loop ends on any text. Characters
        // that are no command, such as numbers left over by one, fall through the switch and are
        // skipped.
        while (!m_abandoned) {
            while (m_index < m_text.size() && isBlank(m_text[m_index]))
                ++m_index;
            if (m_index >= m_text.size())
                break;
            const QChar command = m_text[m_index++];
            // The upper-case letter picks the command; a lower-case one means that its coordinates
            // are relative to the current point.
            runCommand(command.toUpper().toLatin1(), command.isLower());
        }
        m_path.convertToSVG();
        // The path is moved out, so a reader serves for one call only.
        return std::move(m_path);
    }

    // Moves to the first point and draws lines to the others.
    RZBezierPath readPoints()
    {
        Numbers numbers;
        // An odd last number has no partner and is dropped: five numbers make two points.
        const int pairs = fetchNumbers(numbers) / 2;
        for (int i = 0; i < pairs; ++i)
            i == 0 ? move(point(numbers, i)) : line(point(numbers, i));
        m_path.convertToSVG();
        return std::move(m_path);
    }

private:
    void runCommand(char command, bool relative)
    {
        // Not initialized: only the places below the count from fetchNumbers may be read.
        Numbers numbers;
        switch (command) {
        case 'M': {
            const int count = fetchNumbers(numbers) / 2;
            for (int i = 0; i < count; ++i)
                move(relative && !(i == 0 && m_path.isEmpty()) ? m_current + point(numbers, i) : point(numbers, i));
            break;
        }
        case 'L': {
            const int count = fetchNumbers(numbers) / 2;
            for (int i = 0; i < count; ++i)
                line(offset(relative) + point(numbers, i));
            break;
        }
        case 'H':
        case 'V': {
            const int count = fetchNumbers(numbers);
            // Each number changes one coordinate and keeps the other. From (10,20), "h 5 5" draws
            // to (15,20) and then to (20,20).
            for (int i = 0; i < count; ++i) {
                const double value = float(numbers[size_t(i)]);
                QPointF to = m_current;
                (command == 'H' ? to.rx() : to.ry()) = relative ? (command == 'H' ? to.x() : to.y()) + value : value;
                line(to);
            }
            break;
        }
        case 'C': {
            const int count = fetchNumbers(numbers) / 2;
            // Three points make a curve, and a list that does not divide evenly is dropped whole:
            // 8 numbers are 4 points, so nothing is drawn.
            if (count == 0 || count % 3 != 0)
                break;
            for (int i = 0; i < count; i += 3) {
                // Taken anew for each curve, because curve() moves the current point; the three
                // points of one curve share the same base.
                const QPointF base = offset(relative);
                curve(base + point(numbers, i), base + point(numbers, i + 1), base + point(numbers, i + 2));
            }
            break;
        }
        case 'Q': {
            const int count = fetchNumbers(numbers) / 2;
            if (count == 0 || count % 2 != 0)
                break;
            for (int i = 0; i < count; i += 2) {
                const QPointF base = offset(relative);
                const QPointF control = base + point(numbers, i);
                curve(control, control, base + point(numbers, i + 1));
            }
            break;
        }
        case 'S':
        case 'T':
            smoothCurves(command == 'S', relative, numbers);
            break;
        case 'Z':
            close();
            break;
        case 'A':
            // The arc's numbers are not fetched; read() passes over them as stray characters, and
            // the current point stays where it was before the arc.
            QBLogging::write(QStringLiteral("ignoring elliptical arc in SVG"));
            break;
        default:
            break;
        }
    }

    // S takes pairs (second control, end), T single ends; each reflects the last curve's second
    // control point, and one that does not follow a curve ends the reading.
    void smoothCurves(bool cubic, bool relative, Numbers &numbers)
    {
        const int count = fetchNumbers(numbers) / 2;
        const int step = cubic ? 2 : 1;
        if (count == 0 || count % step != 0)
            return;
        for (int i = 0; i < count; i += step) {
            // The check for an empty path must come first, since an empty list has no last
            // element. Giving up keeps what was drawn so far.
            if (m_path.isEmpty() || m_path.elements().constLast().kind != RZBezierPath::Kind::Curve) {
                m_abandoned = true;
                return;
            }
            const auto &last = m_path.elements().constLast().points;
            // The control point mirrored in the curve's end: an end of (10,0) and a control of
            // (8,4) give (12,-4). Worked out anew in each round, as the curve just added is then
            // the last one.
            const QPointF reflected = 2 * last[2] - last[1];
            const QPointF base = offset(relative);
            if (cubic)
                curve(reflected, base + point(numbers, i), base + point(numbers, i + 1));
            else
                curve(reflected, reflected, base + point(numbers, i));
        }
    }

    // Numbers from the index on, commas allowed between them. At the limit the index stays, so
    // that the rest of the list is skipped as stray characters.
    int fetchNumbers(Numbers &numbers)
    {
        // m_index moves only once the whole list has been read, and then also past the blanks and
        // commas after its last number.
        qsizetype index = m_index;
        int count = 0;
        for (;;) {
            // A comma counts as a separator only after a first number; one directly behind the
            // command ends the list with no numbers.
            while (index < m_text.size() && (isBlank(m_text[index]) || (count > 0 && m_text[index] == u',')))
                ++index;
            qsizetype end = index;
            const std::optional<double> number = scanNumber(m_text, end);
            if (!number)
                break;
            // Tested after a further number was found, so a list of exactly 1000 passes without a
            // message. With more, the first 1000 are still used.
            if (count == kNumberLimit) {
                QBLogging::write(QStringLiteral("point limit exceeded in RZSVGImporter (ignored)"));
                return count;
            }
            numbers[size_t(count++)] = *number;
            index = end;
        }
        m_index = index;
        return count;
    }

    // `pair` must be below half the count fetched: pair 1 is made of numbers 2 and 3.
    static QPointF point(const Numbers &numbers, int pair)
    {
        return {numbers[size_t(2 * pair)], numbers[size_t(2 * pair + 1)]};
    }

    QPointF offset(bool relative) const { return relative ? m_current : QPointF(); }

    // A point to store: huge coordinates clamped; none when one is not a number at all.
    static std::optional<QPointF> stored(QPointF point)
    {
        // Infinite values are refused too, so the clamp meets only finite ones.
        if (!std::isfinite(point.x()) || !std::isfinite(point.y()))
            return std::nullopt;
        const double limit = RZStrokePathString::kMaxCoordinate;
        return QPointF(std::clamp(point.x(), -limit, limit), std::clamp(point.y(), -limit, limit));
    }

    // A refused point changes nothing, so relative points after it count from the last one that
    // was stored. The start is kept for close().
    void move(QPointF to)
    {
        if (const auto at = stored(to)) {
            m_path.moveTo(*at);
            m_current = m_start = *at;
        }
    }

    void line(QPointF to)
    {
        if (const auto at = stored(to)) {
            startIfEmpty();
            m_path.lineTo(*at);
            m_current = *at;
        }
    }

    void curve(QPointF control1, QPointF control2, QPointF to)
    {
        const auto c1 = stored(control1);
        const auto c2 = stored(control2);
        const auto at = stored(to);
        // All three points are checked before the path is touched, so a refused curve leaves
        // neither a part of itself nor a lone move at the origin.
        if (c1 && c2 && at) {
            startIfEmpty();
            m_path.curveTo(*c1, *c2, *at);
            m_current = *at;
        }
    }

    void close()
    {
        if (m_path.isEmpty())
            return;
        m_path.closePath();
        // Drawing goes on from the start of the closed subpath: after "M 5 5 L 9 5 Z", "l 1 0"
        // ends at (6,5).
        m_current = m_start;
    }

    // Drawing before any move starts at the origin.
    void startIfEmpty()
    {
        if (m_path.isEmpty())
            m_path.moveTo(m_current);
    }

    // Only a view: the text must outlive the reader.
    QStringView m_text;
    qsizetype m_index = 0;
    RZBezierPath m_path;
    // The point as stored, after clamping, so that it equals the end of what the path holds. It is
    // still the origin while the path is empty.
    QPointF m_current;
    QPointF m_start;
    // Set when a smooth curve has no curve before it; read() then stops.
    bool m_abandoned = false;
};

bool hasName(const XmlTree::Node &node, QStringView name)
{
    // Matches the name alone or behind a prefix that ends in "|": "a|path" is a path, "mypath" is
    // not. This also keeps "polyline" from passing as "line".
    return node.name == name || (node.name.endsWith(name) && node.name.size() > name.size()
                                 && node.name.at(node.name.size() - name.size() - 1) == u'|');
}

// The path an element draws; none for an element that is not drawn.
std::optional<RZBezierPath> elementPath(const XmlTree::Node &node)
{
    // A missing attribute gives an empty path and not none, so the element still gets its place in
    // the group.
    if (hasName(node, u"path"))
        return SvgMarks::pathFromData(node.attribute(QStringLiteral("d")).value_or(QString()));
    if (hasName(node, u"polyline"))
        return SvgMarks::pathFromPoints(node.attribute(QStringLiteral("points")).value_or(QString()));
    RZBezierPath path;
    if (hasName(node, u"line")) {
        path.moveTo({attributeNumber(node, QStringLiteral("x1")), attributeNumber(node, QStringLiteral("y1"))});
        path.lineTo({attributeNumber(node, QStringLiteral("x2")), attributeNumber(node, QStringLiteral("y2"))});
    } else if (hasName(node, u"circle")) {
        const double r = attributeNumber(node, QStringLiteral("r"));
        const QPointF center(attributeNumber(node, QStringLiteral("cx")), attributeNumber(node, QStringLiteral("cy")));
        // The circle's bounding square: center (10,10) and r 5 give a corner at (5,5) and sides of
        // 10.
        path = RZBezierShapes::bezierPathWithOvalInRect(QRectF(center - QPointF(r, r), QSizeF(2 * r, 2 * r)));
    } else {
        return std::nullopt;
    }
    path.convertToSVG();
    return path;
}

// Looks at the element's own attributes only; nothing is passed down from its groups. A missing
// width, cap or join leaves the path's own setting.
void applyStyle(const XmlTree::Node &node, RZBezierPath &path)
{
    if (node.attribute(QStringLiteral("stroke-width"))) {
        const double width = attributeNumber(node, QStringLiteral("stroke-width"));
        path.setLineWidth(float(std::clamp(width, 0.0, RZStrokePathString::kMaxWidth)));
    }
    if (const auto cap = node.attribute(QStringLiteral("stroke-linecap"))) {
        const QString value = cap->toLower();
        // Any other value, misspelled ones included, counts as butt, and likewise as miter for
        // joins below.
        path.setLineCapStyle(value == u"round" ? RZBezierPath::RoundCap
                             : value == u"square" ? RZBezierPath::SquareCap : RZBezierPath::ButtCap);
    }
    if (const auto join = node.attribute(QStringLiteral("stroke-linejoin"))) {
        const QString value = join->toLower();
        path.setLineJoinStyle(value == u"round" ? RZBezierPath::RoundJoin
                              : value == u"bevel" ? RZBezierPath::BevelJoin : RZBezierPath::MiterJoin);
    }
    // Only the exact word "none" turns stroke or fill off; a missing attribute leaves it on.
    path.setStroked(node.attribute(QStringLiteral("stroke")) != u"none");
    path.setFilled(node.attribute(QStringLiteral("fill")) != u"none");
}

// Appends what `node` makes to `parent` (none for the root); answers the group the root made.
std::optional<SvgMarks::Group> processNode(const XmlTree::Node &node, SvgMarks::Group *parent)
{
    // No parent marks the root, which must be a "g" or "svg" to give a group. An "svg" further
    // down is neither a group nor a path, so it is left out with all it holds.
    if (hasName(node, u"g") || (hasName(node, u"svg") && !parent)) {
        const QString raw = parent && hasName(node, u"g") ? node.attribute(QStringLiteral("id")).value_or(QString()) : QString();
        SvgMarks::Group group{SvgMarks::decodedName(raw), std::nullopt, {}};
        // The children's answers are not needed, as each child appends itself to the group.
        for (const auto &child : node.children)
            processNode(*child, &group);
        if (!parent)
            return group;
        parent->items.append(std::move(group));
        return std::nullopt;
    }
    std::optional<RZBezierPath> path = parent ? elementPath(node) : std::nullopt;
    if (path) {
        applyStyle(node, *path);
        // A path keeps its id as written; only the names of groups go through decodedName.
        parent->items.append(SvgMarks::Group{node.attribute(QStringLiteral("id")), std::move(path), {}});
    }
    return std::nullopt;
}

} // namespace

void SvgMarks::Group::collectPaths(QList<RZBezierPath> &paths) const
{
    // A group's own path comes first, then its items in order, so the paths come out in document
    // order.
    if (path)
        paths.append(*path);
    for (const Group &item : items)
        item.collectPaths(paths);
}

bool SvgMarks::importData(const QByteArray &data)
{
    // Data that is not XML leaves the tree of an earlier import in place.
    const std::optional<XmlTree> xml = XmlTree::parse(data);
    if (!xml) {
        QBLogging::write(QStringLiteral("error reading SVG xml data"));
        return false;
    }
    // XML whose root is not a "g" or "svg" still counts as imported, but leaves no tree.
    m_tree = processNode(xml->root(), nullptr);
    return true;
}

QList<SvgMarks::Mark> SvgMarks::marks() const
{
    QList<Mark> result;
    if (!m_tree)
        return result;
    // Two levels have a meaning: the root's items are the marks, and the items of a mark are its
    // drawings, sorted by the first letter of their names. Whatever is nested deeper is flattened
    // into its drawing. An item without parts still gives a mark, with no drawings.
    for (const Group &item : m_tree->items) {
        Mark mark{item.name.value_or(QString()), {}, {}, {}};
        for (const Group &part : item.items) {
            const QString name = part.name.value_or(QString());
            // Parts without a name are left out silently; those with an unknown first letter are
            // logged.
            if (name.isEmpty())
                continue;
            QList<Drawing> *category = name.startsWith(u'e')   ? &mark.editing
                                       : name.startsWith(u'p') ? &mark.proofreading
                                       : name.startsWith(u'm') ? &mark.margin
                                                               : nullptr;
            if (!category) {
                QBLogging::write(QStringLiteral("don't know how to categorize: %1").arg(name));
                continue;
            }
            Drawing drawing;
            part.collectPaths(drawing);
            category->append(drawing);
        }
        result.append(mark);
    }
    return result;
}

RZBezierPath SvgMarks::pathFromData(QStringView data)
{
    return PathDataReader(data).read();
}

RZBezierPath SvgMarks::pathFromPoints(QStringView points)
{
    return PathDataReader(points).readPoints();
}

QString SvgMarks::decodedName(const QString &raw)
{
    if (!raw.contains(u'_'))
        return raw;
    // One pass, so that a long name costs its length.
    QString name;
    // Decoding never makes a name longer, so this is room enough.
    name.reserve(raw.size());
    qsizetype done = 0;
    for (qsizetype at = raw.indexOf(u"_x"); at >= 0; at = raw.indexOf(u"_x", done)) {
        name += QStringView(raw).sliced(done, at - done);
        // The digits run to the next underscore, which belongs to the escape, or to the end of the
        // name when there is none.
        const qsizetype end = raw.indexOf(u'_', at + 2);
        const qsizetype digitsEnd = end < 0 ? raw.size() : end;
        quint16 value = 0;
        for (qsizetype i = at + 2; i < digitsEnd; ++i) {
            const char16_t c = raw.at(i).unicode();
            // Digits count from 48 and capital letters from 55, so "A", which is 65, gives 10.
            // "_x2D_" is 2 * 16 + 13 = 45, a hyphen. Beyond four digits only the lowest 16 bits
            // stay.
            value = quint16(value * 16 + (c >= u'0' && c <= u'9' ? c - 48 : c - 55));
        }
        name += QChar(value);
        done = end < 0 ? raw.size() : end + 1;
    }
    // The rest after the last escape, or the whole name when it has none; underscores then become
    // spaces, so "My_Mark" reads "My Mark".
    name += QStringView(raw).sliced(done);
    return name.replace(u'_', u' ');
}
