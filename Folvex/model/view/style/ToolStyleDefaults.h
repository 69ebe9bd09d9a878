#pragma once

#include "model/style/DashStyle.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

class UserDefaults;

// The stroke controls' defaults per palette state, kept in the user defaults under
// "<palette state>-<property>" over registered tables: "patternArray" (stored as "nil",
// "solid" or the numbers joined by commas), "strokeEndpoints" (names) and "strokeWidth" (a
// number, or "nil"). A stored value of the wrong kind reads as the registered one. Values
// travel in dictionaries as the controls' actions carry them: the pattern as a list of numbers
// or "nil", the line ends as names, the width as a number or "nil". Main thread.
class ToolStyleDefaults
{
public:
    static inline const QString nilMarker = QStringLiteral("nil");
    static inline const QString patternArrayKey = QStringLiteral("patternArray");
    static inline const QString strokeEndpointsKey = QStringLiteral("strokeEndpoints");
    static inline const QString strokeWidthKey = QStringLiteral("strokeWidth");
    static inline const QString checkSelectionKey = QStringLiteral("checkSelection");

    // Registers the tables with `defaults`.
    explicit ToolStyleDefaults(UserDefaults &defaults);

    static QString key(int paletteState, const QString &property);
    // The defaults of a palette state for the properties, as action values; a property without
    // a default is left out.
    QVariantMap defaultsFor(int paletteState, const QStringList &properties) const;
    // Stores an action value (see above) of a property for a palette state.
    void store(int paletteState, const QString &property, const QVariant &value);
    // Called with the key and the stored text of every value written.
    void setWriteObserver(std::function<void(const QString &key, const QString &text)> observer)
    {
        m_observer = std::move(observer);
    }

    // Action values and the forms behind them; none for a value of the wrong kind.
    static std::optional<DashStyle::PatternArray> patternFrom(const QVariant &value);
    static QVariant patternValue(const DashStyle::PatternArray &pattern);
    static std::optional<QStringList> endpointsFrom(const QVariant &value);
    // A width of 0 or more, or none for "nil".
    static std::optional<std::optional<double>> widthFrom(const QVariant &value);
    // The text a value is stored as.
    static QString storedText(const QString &property, const QVariant &value);

private:
    // The stored value read as an action value, or the registered one, or none.
    std::optional<QVariant> read(const QString &key, const QString &property) const;
    static std::optional<QVariant> actionValue(const QString &property, const QVariant &stored);

    UserDefaults &m_defaults;
    std::function<void(const QString &, const QString &)> m_observer;
};
