#pragma once

#include <QColor>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

using namespace Qt::StringLiterals;

class UserDefaults;

// The colours each tool (palette state) remembers across restarts: its stroke, fill, text and
// text background colours, kept in the user defaults under "<state>-<key><suffix>" as
// "r, g, b, a", or "nil" for no colour. The highlighter's underline, strike-out and squiggly
// markup keep theirs apart (suffix "-5000" and on). Registered: black for each tool's colours,
// blue for the three markups. Main thread.
class ToolColorDefaults
{
public:
    // Colour key → colour, none for "no colour"; only the keys present are meant.
    using ColorValues = QMap<QString, std::optional<QColor>>;

    static inline const QString strokeColorKey = u"strokeColor"_s;
    static inline const QString fillColorKey = u"fillColor"_s;
    static inline const QString textColorKey = u"textColor"_s;
    static inline const QString textBackgroundColorKey = u"textBackgroundColor"_s;
    static inline const QStringList paletteStateKeys = {strokeColorKey, fillColorKey, textColorKey,
                                                        textBackgroundColorKey};
    static inline const QString noColorText = u"nil"_s;
    static constexpr int highlighterState = 5;
    // Highlight pop-up items from this tag on are markups with colours of their own.
    static constexpr int firstMarkupTag = 5000;

    // Registers the defaults in `defaults`, which must outlive this.
    explicit ToolColorDefaults(UserDefaults &defaults);

    static QString keyForPaletteState(int paletteState, const QString &key, const QString &highlightKey);
    // "-<tag>" for the highlighter with a markup item chosen, else empty.
    static QString keyForCurrentHighlight(int paletteState, int highlightTag);
    // The four colours of a tool; a stored value that does not read is no colour.
    ColorValues defaultsForPaletteState(int paletteState, int highlightTag) const;
    // Remembers the colours of `values` whose keys are colour keys; others are ignored.
    void setDefaults(const ColorValues &values, int paletteState, int highlightTag);

private:
    UserDefaults &m_defaults;
};
