#pragma once

#include <QString>

using namespace Qt::StringLiterals;

class UserDefaults;

// Which utility panels were open at the last quit, so that start-up reopens them. The older
// records are the strings "TRUE" and "FALSE", compared upper-cased; the newer ones are booleans.
class UtilityPanelRecord
{
public:
    static inline const QString libraryVisibleKey = u"libraryVisible"_s;
    static inline const QString propertiesVisibleKey = u"propertiesVisible"_s;
    static inline const QString magnifierVisibleKey = u"magnifierVisible"_s;
    static inline const QString preferencesVisibleKey = u"preferencesVisible"_s;

    explicit UtilityPanelRecord(UserDefaults &defaults) : m_defaults(defaults) {}

    bool wasVisible(const QString &key) const;
    void record(const QString &key, bool visible);

private:
    static bool isStringRecord(const QString &key);

    UserDefaults &m_defaults;
};
