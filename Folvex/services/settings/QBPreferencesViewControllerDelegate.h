#pragma once

class QObject;

// What a Preferences pane tells after it changed a preference.
class QBPreferencesViewControllerDelegate
{
public:
    virtual ~QBPreferencesViewControllerDelegate() = default;
    // The pane and the object that changed (may be nullptr). Main thread.
    virtual void viewControllerDidChange(QObject *viewController, QObject *changed) = 0;
};
