/*
 * Turns a pane's change, whichever pane or object it names, into a postPreferencesDidChange call,
 * or into nothing once the owner is destroyed.
 */
#include "services/settings/QBPreferencesViewControllerChangeNotifier.h"

#include "services/settings/QBPreferencesManager.h"

QBPreferencesViewControllerChangeNotifier::QBPreferencesViewControllerChangeNotifier(QBPreferencesManager *owner)
    : m_owner(owner)
{
}

void QBPreferencesViewControllerChangeNotifier::viewControllerDidChange(QObject *, QObject *)
{
    if (m_owner)
        m_owner->postPreferencesDidChange();
}
