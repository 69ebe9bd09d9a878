/*
 * Reads two page view switches from the preferences, each on when unset.
 */
#include "model/view/PageViewDefaults.h"

#include "platform/UserDefaults.h"

using namespace Qt::StringLiterals;

bool PageViewDefaults::showPageNumbers(const UserDefaults &defaults)
{
    const QString stored = defaults.stringForKey(u"showPageNumbers"_s);
    return stored.isNull() || stored.toLower() == u"true"_s;
}

bool PageViewDefaults::snapToGuides(const UserDefaults &defaults)
{
    const QString key = u"Snap to Guides"_s;
    // The bool alone could not tell an unset key from a stored false.
    return !defaults.objectForKey(key).isValid() || defaults.boolForKey(key);
}
