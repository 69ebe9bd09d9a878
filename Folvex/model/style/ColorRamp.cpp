/*
 * Keeps a gradient's colour stops in a fixed array and converts them to and from text, a keyed map
 * and a binary stream, and to Qt gradient stops. Stops enter in sorted order through addColor, or
 * in their given order through append, which the three readers use. Sampling must therefore cope
 * with positions out of order, and gradientStops sorts its result for that reason.
 */
#include "model/style/ColorRamp.h"

#include "platform/QBLogging.h"

#include <QColor>
#include <QDataStream>
#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const char *const kChannels[] = {"i", "r", "g", "b", "a"};

QColor qColor(const std::array<double, 4> &rgba)
{
    return QColor::fromRgbF(float(rgba[0]), float(rgba[1]), float(rgba[2]), float(rgba[3]));
}

} // namespace

// Adds at the end without sorting, and drops the stop without a word once 16 are held.
void ColorRamp::append(const Stop &stop)
{
    if (m_count < maxColors)
        m_stops[std::size_t(m_count++)] = stop;
}

ColorRamp ColorRamp::fromString(const QString &text)
{
    ColorRamp ramp;
    const QStringList numbers = text.split(u',');
    for (qsizetype at = 0; at + 5 <= numbers.size() && ramp.m_count < maxColors; at += 5)
        ramp.append({numbers.at(at).trimmed().toFloat(),
                     {numbers.at(at + 1).trimmed().toFloat(), numbers.at(at + 2).trimmed().toFloat(),
                      numbers.at(at + 3).trimmed().toFloat(), numbers.at(at + 4).trimmed().toFloat()}});
    return ramp;
}

QString ColorRamp::asString() const
{
    QStringList parts;
    for (int i = 0; i < m_count; ++i) {
        const Stop &stop = m_stops[std::size_t(i)];
        parts.append(QString::asprintf("%.3f,%.3f,%.3f,%.3f,%.3f", double(stop.index), double(stop.rgba[0]),
                                       double(stop.rgba[1]), double(stop.rgba[2]), double(stop.rgba[3])));
    }
    return parts.join(u',');
}

// Finds the first stop with a greater position and shifts it and the later ones up by one. With
// stops at 0, 0.5 and 1, a new one at 0.5 lands third, behind its equal.
ColorRamp &ColorRamp::addColor(const QBPDFColor &color, float value)
{
    // The shift below writes one slot past the used ones, so a full array has to be turned away
    // first.
    if (m_count == maxColors) {
        QBLogging::write(u"ignoring ramp color, as max ramp exceeded"_s);
        return *this;
    }
    const auto end = m_stops.begin() + m_count;
    const auto at = std::find_if(m_stops.begin(), end, [value](const Stop &stop) { return stop.index > value; });
    std::move_backward(at, end, end + 1);
    *at = Stop{value, {float(color.red()), float(color.green()), float(color.blue()), float(color.alpha())}};
    ++m_count;
    return *this;
}

std::array<double, 4> ColorRamp::colorAtValue(double value) const
{
    auto colorOf = [](const Stop &stop) {
        return std::array<double, 4>{stop.rgba[0], stop.rgba[1], stop.rgba[2], stop.rgba[3]};
    };
    // A single stop colours everything, and an empty ramp gives its zeroed first slot, which is
    // transparent black.
    if (m_count < 2)
        return colorOf(m_stops[0]);
    const auto end = m_stops.begin() + m_count;
    const auto above = std::find_if(m_stops.begin(), end, [value](const Stop &stop) { return stop.index >= value; });
    if (above == m_stops.begin())
        return colorOf(*above);
    if (above == end)
        return colorOf(*(end - 1));
    // The stop before the first one at or above the value lies strictly below it, so the divisor
    // is not zero even with equal or unordered positions. Between stops at 0.2 and 0.6, the value
    // 0.5 gives t = 0.75.
    const Stop &low = *(above - 1);
    const float t = float((value - double(low.index)) / (double(above->index) - double(low.index)));
    std::array<double, 4> rgba{};
    for (std::size_t c = 0; c < 4; ++c)
        rgba[c] = double(low.rgba[c] + t * (above->rgba[c] - low.rgba[c]));
    return rgba;
}

bool ColorRamp::hasTransparency() const
{
    return std::any_of(m_stops.begin(), m_stops.begin() + m_count, [](const Stop &stop) { return stop.rgba[3] < 1.0f; });
}

bool ColorRamp::operator==(const ColorRamp &other) const
{
    return m_count == other.m_count
           && std::equal(m_stops.begin(), m_stops.begin() + m_count, other.m_stops.begin());
}

// Samples the ramp at 0 and 1 and adds the stops strictly between. Stops outside still count
// through the sampling: with black at -1 and white at 1, the colour at 0 is a mid grey.
QGradientStops ColorRamp::gradientStops() const
{
    const auto end = m_stops.begin() + m_count;
    const bool ordered = std::is_sorted(m_stops.begin(), end, [](const Stop &a, const Stop &b) { return a.index < b.index; });
    QGradientStops stops{{0.0, qColor(colorAtValue(0))}};
    for (auto stop = m_stops.begin(); stop != end; ++stop) {
        if (!(stop->index > 0 && stop->index < 1))
            continue;
        // An ordered ramp gives each stop its own colour, so equal positions make a sharp edge.
        const std::array<double, 4> rgba = ordered ? std::array<double, 4>{stop->rgba[0], stop->rgba[1], stop->rgba[2],
                                                                          stop->rgba[3]}
                                                   : colorAtValue(stop->index);
        stops.append({double(stop->index), qColor(rgba)});
    }
    stops.append({1.0, qColor(colorAtValue(1))});
    // QGradient expects ascending positions, and a stable sort keeps stops that share a position
    // in their order.
    std::stable_sort(stops.begin(), stops.end(), [](const QGradientStop &a, const QGradientStop &b) {
        return a.first < b.first;
    });
    return stops;
}

QVariantMap ColorRamp::toVariantMap() const
{
    QVariantMap map{{u"RZnColors"_s, m_count}};
    for (int i = 0; i < m_count; ++i) {
        const Stop &stop = m_stops[std::size_t(i)];
        const float values[] = {stop.index, stop.rgba[0], stop.rgba[1], stop.rgba[2], stop.rgba[3]};
        for (std::size_t c = 0; c < 5; ++c)
            map.insert(u"%1-%2"_s.arg(i).arg(QLatin1StringView(kChannels[c])), values[c]);
    }
    return map;
}

ColorRamp ColorRamp::fromVariantMap(const QVariantMap &map)
{
    ColorRamp ramp;
    // A stored count of 20 becomes 16 and one of -3 becomes 0. A missing key reads as 0.
    const int count = std::clamp(map.value(u"RZnColors"_s).toInt(), 0, maxColors);
    for (int i = 0; i < count; ++i) {
        float values[5] = {};
        for (std::size_t c = 0; c < 5; ++c)
            values[c] = map.value(u"%1-%2"_s.arg(i).arg(QLatin1StringView(kChannels[c]))).toFloat();
        ramp.append({values[0], {values[1], values[2], values[3], values[4]}});
    }
    return ramp;
}

QDataStream &operator<<(QDataStream &stream, const ColorRamp &ramp)
{
    stream << qint32(ramp.m_count);
    // QDataStream otherwise writes floats in double precision, so both operators must set this.
    // Two stops then take 4 + 2 × 20 = 44 bytes. The setting stays on the stream afterwards.
    stream.setFloatingPointPrecision(QDataStream::SinglePrecision);
    for (int i = 0; i < ramp.m_count; ++i) {
        const ColorRamp::Stop &stop = ramp.m_stops[std::size_t(i)];
        stream << stop.index << stop.rgba[0] << stop.rgba[1] << stop.rgba[2] << stop.rgba[3];
    }
    return stream;
}

QDataStream &operator>>(QDataStream &stream, ColorRamp &ramp)
{
    ramp = ColorRamp();
    qint32 count = 0;
    stream >> count;
    stream.setFloatingPointPrecision(QDataStream::SinglePrecision);
    for (qint32 i = 0; i < std::min<qint32>(count, ColorRamp::maxColors) && stream.status() == QDataStream::Ok; ++i) {
        ColorRamp::Stop stop;
        stream >> stop.index >> stop.rgba[0] >> stop.rgba[1] >> stop.rgba[2] >> stop.rgba[3];
        // A stop cut short by the end of the data is left out, while the complete ones before it
        // are kept.
        if (stream.status() == QDataStream::Ok)
            ramp.append(stop);
    }
    return stream;
}
