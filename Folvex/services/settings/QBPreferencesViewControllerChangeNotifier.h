#pragma once

#include "services/settings/QBPreferencesViewControllerDelegate.h"

#include <QPointer>

class QBPreferencesManager;

// The delegate of every Preferences pane: turns a pane's change into one
// preferences-changed announcement by its owner. The owner is not kept alive.
class QBPreferencesViewControllerChangeNotifier : public QBPreferencesViewControllerDelegate
{
public:
    explicit QBPreferencesViewControllerChangeNotifier(QBPreferencesManager *owner);

    QBPreferencesManager *owner() const { return m_owner; }
    void setOwner(QBPreferencesManager *owner) { m_owner = owner; }

    void viewControllerDidChange(QObject *viewController, QObject *changed) override;

private:
    QPointer<QBPreferencesManager> m_owner;
};
