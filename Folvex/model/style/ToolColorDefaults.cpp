/*
 * Remembers each tool's colours as texts in the user defaults. The constructor registers the
 * colours a tool starts with, and reading and writing then build the same keys: a suffix from the
 * highlight tag, joined to the palette state and the colour key. ColorText converts between
 * colours and their texts in both directions.
 */
#include "model/style/ToolColorDefaults.h"

#include "model/style/ColorText.h"
#include "platform/UserDefaults.h"

#include <QVariantMap>

namespace {

// The colours registered for each tool: black for these keys.
const QMap<int, QStringList> &registeredKeys()
{
    static const QMap<int, QStringList> keys = [] {
        const QString stroke = ToolColorDefaults::strokeColorKey;
        const QString text = ToolColorDefaults::textColorKey;
        QMap<int, QStringList> table;
        // These states are listed with no keys, so the constructor registers no black for them.
        for (const int state : {1, 4, 5, 13, 14})
            table.insert(state, {});
        for (const int state : {3, 15, 16, 98, 99, 100, 101, 102, 103})
            table.insert(state, {stroke});
        for (const int state : {10, 11, 12, 24, 25, 104})
            table.insert(state, {stroke, text});
        for (const int state : {20, 21, 22})
            table.insert(state, {text});
        return table;
    }();
    return keys;
}

} // namespace

ToolColorDefaults::ToolColorDefaults(UserDefaults &defaults) : m_defaults(defaults)
{
    QVariantMap registered;
    const QString black = ColorText::componentsText(Qt::black);
    // State 10, for example, registers black under "10-strokeColor" and "10-textColor".
    for (auto it = registeredKeys().cbegin(); it != registeredKeys().cend(); ++it)
        for (const QString &key : it.value())
            registered.insert(keyForPaletteState(it.key(), key, {}), black);
    // Covers tags 5000 to 5002, giving keys such as "5-strokeColor-5001".
    for (int tag = firstMarkupTag; tag <= firstMarkupTag + 2; ++tag)
        registered.insert(keyForPaletteState(highlighterState, strokeColorKey, keyForCurrentHighlight(highlighterState, tag)),
                          ColorText::componentsText(Qt::blue));
    m_defaults.registerDefaults(registered);
}

QString ToolColorDefaults::keyForPaletteState(int paletteState, const QString &key, const QString &highlightKey)
{
    // Both texts go in with a single arg call, so a percent sign in the first is not taken for a
    // place marker.
    return u"%1-%2%3"_s.arg(paletteState).arg(key, highlightKey);
}

QString ToolColorDefaults::keyForCurrentHighlight(int paletteState, int highlightTag)
{
    // State 5 with tag 5001 gives "-5001"; state 5 with a lower tag, or another state with tag
    // 5001, gives an empty suffix.
    return paletteState == highlighterState && highlightTag >= firstMarkupTag ? u"-%1"_s.arg(highlightTag) : QString();
}

ToolColorDefaults::ColorValues ToolColorDefaults::defaultsForPaletteState(int paletteState, int highlightTag) const
{
    ColorValues values;
    const QString suffix = keyForCurrentHighlight(paletteState, highlightTag);
    // The result holds all four keys, also those without a stored colour, so a caller can tell "no
    // colour" only by the value and not by a missing key.
    for (const QString &key : paletteStateKeys)
        values.insert(key, ColorText::colorFromComponentsText(
                               m_defaults.stringForKey(keyForPaletteState(paletteState, key, suffix))));
    return values;
}

void ToolColorDefaults::setDefaults(const ColorValues &values, int paletteState, int highlightTag)
{
    const QString suffix = keyForCurrentHighlight(paletteState, highlightTag);
    // Only keys present in the values are written; the tool's other stored colours stay as they
    // are.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (!paletteStateKeys.contains(it.key()))
            continue;
        // No colour is stored as a text of its own instead of removing the key, which keeps that
        // choice apart from a key that was never set.
        m_defaults.setObject(keyForPaletteState(paletteState, it.key(), suffix),
                             it.value() ? ColorText::componentsText(*it.value()) : noColorText);
    }
}
