/*
 * Translates stroke settings between the stored form, the action values the controls exchange and
 * the typed values behind them, and keeps them per palette state. Reading runs from defaultsFor()
 * through read() to actionValue(), which parses with the "From" methods; a stored value that fails
 * to parse gives way to the registered one. Writing runs through store() and storedText(). The
 * nested optionals matter throughout: an empty outer one means unreadable, an empty inner one
 * means "nil".
 */
#include "model/view/style/ToolStyleDefaults.h"

#include "model/style/LineEnds.h"
#include "platform/UserDefaults.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString kSolid = u"solid"_s;

// The registered defaults, as stored; the other palette states have none.
QVariantMap registeredTables()
{
    QVariantMap table;
    for (const int state : {10, 24, 25, 98, 99, 100, 101, 102, 103, 104}) {
        table.insert(ToolStyleDefaults::key(state, ToolStyleDefaults::patternArrayKey), kSolid);
        // One name instead of two for state 104; endpointsFrom() accepts either count.
        table.insert(ToolStyleDefaults::key(state, ToolStyleDefaults::strokeEndpointsKey),
                     state == 104 ? QStringList{u"OpenArrow"_s} : QStringList{u"None"_s, u"None"_s});
    }
    // State 15 is in this list only, so unless something is stored for it, defaultsFor() gives it
    // a width of 1 and leaves out the pattern and the line ends.
    for (const int state : {10, 15, 24, 25, 98, 99, 100, 101, 102, 103, 104})
        table.insert(ToolStyleDefaults::key(state, ToolStyleDefaults::strokeWidthKey), 1.0);
    return table;
}

// Text converts too, so "2.5" gives 2.5. The finite check is needed because Qt also converts "inf"
// and "nan" successfully.
std::optional<double> number(const QVariant &value)
{
    bool ok = false;
    const double result = value.toDouble(&ok);
    return ok && std::isfinite(result) ? std::optional(result) : std::nullopt;
}

} // namespace

ToolStyleDefaults::ToolStyleDefaults(UserDefaults &defaults) : m_defaults(defaults)
{
    m_defaults.registerDefaults(registeredTables());
}

QString ToolStyleDefaults::key(int paletteState, const QString &property)
{
    // State 24 and "strokeWidth" give "24-strokeWidth". Stored values are found by this text, so a
    // change of format would lose them.
    return u"%1-%2"_s.arg(paletteState).arg(property);
}

std::optional<DashStyle::PatternArray> ToolStyleDefaults::patternFrom(const QVariant &value)
{
    // Rebuilt as a variant list so that its numbers pass the same checks as any other list.
    if (value.metaType() == QMetaType::fromType<QList<double>>()) {
        const QList<double> numbers = value.value<QList<double>>();
        return patternFrom(QVariant(QVariantList(numbers.cbegin(), numbers.cend())));
    }
    QVariantList entries;
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        if (text == nilMarker)
            return DashStyle::PatternArray();
        if (text == kSolid)
            return DashStyle::PatternArray(QList<double>());
        for (const QString &part : text.split(u','))
            entries.append(part);
    } else if (value.canConvert<QVariantList>()) {
        entries = value.value<QVariantList>();
    } else {
        return std::nullopt;
    }
    // One bad entry rejects the whole pattern: "3,2" gives {3, 2}, but "3,-1" and "3,x" give none.
    // An empty list passes and means solid.
    QList<double> numbers;
    for (const QVariant &entry : entries) {
        const auto n = number(entry);
        if (!n || *n < 0)
            return std::nullopt;
        numbers.append(*n);
    }
    return DashStyle::PatternArray(numbers);
}

QVariant ToolStyleDefaults::patternValue(const DashStyle::PatternArray &pattern)
{
    return pattern ? QVariant::fromValue(*pattern) : QVariant(nilMarker);
}

std::optional<QStringList> ToolStyleDefaults::endpointsFrom(const QVariant &value)
{
    // Checked first because toStringList() turns a plain text into a list of one name. Text is not
    // split at commas here.
    if (value.typeId() != QMetaType::QString && value.typeId() != QMetaType::QStringList)
        return std::nullopt;
    const QStringList names = value.toStringList();
    if (value.toString() == nilMarker)
        return QStringList{u"None"_s, u"None"_s};
    const bool known = std::all_of(names.cbegin(), names.cend(), [](const QString &name) {
        return LineEnds::indexOf(name).has_value();
    });
    if (names.isEmpty() || names.size() > 2 || !known)
        return std::nullopt;
    return names;
}

std::optional<std::optional<double>> ToolStyleDefaults::widthFrom(const QVariant &value)
{
    // Returns a filled outer optional around an empty one; std::nullopt here would make "nil"
    // unreadable.
    if (value.typeId() == QMetaType::QString && value.toString() == nilMarker)
        return std::optional<double>();
    const auto width = number(value);
    if (!width || *width < 0)
        return std::nullopt;
    return std::optional(*width);
}

// A pattern or width that cannot be read becomes "nil". QString::number() keeps six significant
// digits, so 1.2345678 becomes "1.23457". A property other than the pattern and the line ends is
// treated as a width.
QString ToolStyleDefaults::storedText(const QString &property, const QVariant &value)
{
    if (property == patternArrayKey) {
        const auto pattern = patternFrom(value).value_or(DashStyle::PatternArray());
        if (!pattern)
            return nilMarker;
        if (pattern->isEmpty())
            return kSolid;
        QStringList numbers;
        for (const double n : *pattern)
            numbers.append(QString::number(n));
        return numbers.join(u',');
    }
    if (property == strokeEndpointsKey)
        return value.toStringList().join(u',');
    const auto width = widthFrom(value).value_or(std::optional<double>());
    return width ? QString::number(*width) : nilMarker;
}

// Brings the stored form into the one actions carry: "solid" becomes an empty list, "3,2" a list
// of two numbers, and a width of "1.5" the number 1.5.
std::optional<QVariant> ToolStyleDefaults::actionValue(const QString &property, const QVariant &stored)
{
    if (property == patternArrayKey) {
        if (const auto pattern = patternFrom(stored))
            return patternValue(*pattern);
    } else if (property == strokeEndpointsKey) {
        if (const auto names = endpointsFrom(stored))
            return QVariant(*names);
    } else if (const auto width = widthFrom(stored)) {
        return *width ? QVariant(**width) : QVariant(nilMarker);
    }
    return std::nullopt;
}

std::optional<QVariant> ToolStyleDefaults::read(const QString &key, const QString &property) const
{
    // With "abc" stored under "24-strokeWidth", parsing fails and the registered 1 is returned.
    if (m_defaults.hasStoredValue(key))
        if (const auto value = actionValue(property, m_defaults.objectForKey(key)))
            return value;
    const QVariant registered = m_defaults.registeredDefault(key);
    return registered.isValid() ? actionValue(property, registered) : std::nullopt;
}

QVariantMap ToolStyleDefaults::defaultsFor(int paletteState, const QStringList &properties) const
{
    QVariantMap values;
    for (const QString &property : properties)
        if (const auto value = read(key(paletteState, property), property))
            values.insert(property, *value);
    return values;
}

void ToolStyleDefaults::store(int paletteState, const QString &property, const QVariant &value)
{
    const QString name = key(paletteState, property);
    const QString text = storedText(property, value);
    // Line ends are written as a list because endpointsFrom() could not take the joined text apart
    // again. A width is written as a number, and only "nil" as text.
    if (property == strokeEndpointsKey)
        m_defaults.setObject(name, value.toStringList());
    else if (property == strokeWidthKey && text != nilMarker)
        m_defaults.setObject(name, text.toDouble());
    else
        m_defaults.setObject(name, text);
    m_defaults.synchronize();
    // Told after the write, with the text form even where a list or a number was stored.
    if (m_observer)
        m_observer(name, text);
}
