/*
 * Stores and reads a panel's visibility as text or as a boolean, with isStringRecord choosing the
 * form for both directions so that they agree.
 */
#include "services/settings/UtilityPanelRecord.h"

#include "platform/UserDefaults.h"

bool UtilityPanelRecord::isStringRecord(const QString &key)
{
    return key == libraryVisibleKey || key == propertiesVisibleKey;
}

bool UtilityPanelRecord::wasVisible(const QString &key) const
{
    // Text other than some casing of TRUE, such as "yes", reads as closed.
    if (isStringRecord(key))
        return m_defaults.stringForKey(key).toUpper() == u"TRUE";
    return m_defaults.boolForKey(key);
}

void UtilityPanelRecord::record(const QString &key, bool visible)
{
    if (isStringRecord(key))
        m_defaults.setObject(key, visible ? u"TRUE"_s : u"FALSE"_s);
    else
        m_defaults.setObject(key, visible);
}
