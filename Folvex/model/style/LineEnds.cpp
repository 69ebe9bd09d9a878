/*
 * Builds the paths for a line with a shape at each end, and converts between the shapes' names and
 * their indexes. generate puts the line and the open shapes into one path and the closed shapes
 * into a separate fill path. Both ends share one size and one angle, and the sign passed to addEnd
 * tells them apart. A name that addEnd does not know adds nothing.
 */
#include "model/style/LineEnds.h"

#include "model/imprints/RZGraphicsUtil.h"
#include "platform/QBLogging.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace {

// The slash leans this far (about 117°) off the line.
constexpr double kSlashTurn = 2.04203514993196;

QPointF direction(double angle, float length)
{
    const float a = float(angle);
    return {double(float(std::cos(a) * length)), double(float(std::sin(a) * length))};
}

// One end at `p`; `sign` is 1 at the start (arrows point back past it) and -1 at the end.
void addEnd(LineEnds::Paths &paths, const QString &name, QPointF p, double theta, float r, int sign)
{
    const float s = 2 * r;
    const double pi = std::numbers::pi;
    auto fill = [&]() -> QPainterPath & {
        if (!paths.fill)
            paths.fill.emplace();
        return *paths.fill;
    };
    auto wings = [&](QPainterPath &path, int pointing) {
        // The tip is at p and the wings are s long, 30° off the line. With theta 0, s 10 and
        // pointing 1 they end 8.66 to the left of p and 5 to either side.
        path.moveTo(p + pointing * direction(theta + 5 * pi / 6, s));
        path.lineTo(p);
        path.lineTo(p + pointing * direction(theta - 5 * pi / 6, s));
    };
    if (name == u"Circle"_s) {
        // Circle, Diamond and Square are centred on p and ignore theta, so they stay upright on a
        // slanting line.
        fill().addEllipse(QRectF(p.x() - r, p.y() - r, s, s));
    } else if (name == u"Diamond"_s) {
        QPainterPath &path = fill();
        path.moveTo(p.x() + r, p.y());
        path.lineTo(p.x(), p.y() + r);
        path.lineTo(p.x() - r, p.y());
        path.lineTo(p.x(), p.y() - r);
        path.closeSubpath();
    } else if (name == u"Square"_s) {
        fill().addRect(QRectF(p.x() - r, p.y() - r, s, s));
    } else if (name == u"Butt"_s) {
        paths.line.moveTo(p - direction(theta + pi / 2, r));
        paths.line.lineTo(p + direction(theta + pi / 2, r));
    } else if (name == u"OpenArrow"_s || name == u"ROpenArrow"_s) {
        // At the start sign is 1, so OpenArrow lays its wings back along the line and ROpenArrow
        // lays them out beyond it.
        wings(paths.line, name.startsWith(u'R') ? sign : -sign);
    } else if (name == u"ClosedArrow"_s || name == u"RClosedArrow"_s) {
        QPainterPath &path = fill();
        wings(path, name.startsWith(u'R') ? sign : -sign);
        path.closeSubpath();
    } else if (name == u"Slash"_s) {
        // Reaches s to each side of p, twice as far as Butt does.
        paths.line.moveTo(p + direction(theta - kSlashTurn, s));
        paths.line.lineTo(p - direction(theta - kSlashTurn, s));
    }
}

} // namespace

const QStringList &LineEnds::names()
{
    // The position in this list is the index. None must stay first, because nameAt and indexesOf
    // fall back to index 0.
    static const QStringList list{u"None"_s,      u"Circle"_s,       u"Diamond"_s,     u"Square"_s,
                                  u"Butt"_s,      u"OpenArrow"_s,    u"ROpenArrow"_s,  u"ClosedArrow"_s,
                                  u"RClosedArrow"_s, u"Slash"_s};
    return list;
}

QString LineEnds::nameAt(int index)
{
    return index >= 0 && index < names().size() ? names().at(index) : names().first();
}

std::optional<int> LineEnds::indexOf(const QString &name)
{
    const qsizetype at = names().indexOf(name);
    return at < 0 ? std::nullopt : std::optional(int(at));
}

LineEnds::Indexes LineEnds::indexesOf(const QStringList &endpoints)
{
    if (endpoints.isEmpty())
        return {};
    const auto start = indexOf(endpoints.first());
    // A single entry names the start only; the end is then None and nothing is logged.
    const auto end = endpoints.size() > 1 ? indexOf(endpoints.at(1)) : std::optional(0);
    if (!start || !end)
        QBLogging::log(u"LineEnds::indexesOf invalid strokenEndpoints: (%1)"_s.arg(endpoints.join(u", "_s)), __LINE__,
                       __FILE__, __func__);
    // An unknown name becomes None without affecting the other end.
    return {start.value_or(0), end.value_or(0)};
}

LineEnds::Paths LineEnds::generate(QPointF from, QPointF to, const QString &startName, const QString &endName,
                                   float width)
{
    // Widths below 2.5 count as 2.5, so a thin line gets r = 5 and a circle 10 across; a width of
    // 4 gives r = 8.
    const float r = 2 * std::max(2.5f, width);
    Paths paths;
    paths.line.moveTo(from);
    paths.line.lineTo(to);
    const double theta = double(float(RZGraphicsUtil::angleDegreesOfLineSegment(from, to) * std::numbers::pi / 180));
    addEnd(paths, startName, from, theta, r, 1);
    if (endName.isEmpty() || endName == u"None"_s)
        return paths;
    // From here on the fill exists even when both shapes go into the line path, so it can be
    // present but empty.
    if (!paths.fill)
        paths.fill.emplace();
    addEnd(paths, endName, to, theta, r, -1);
    return paths;
}
