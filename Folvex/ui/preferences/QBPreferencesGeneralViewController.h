#pragma once

#include "ui/preferences/QBPreferencesViewController.h"

class QBPreferencesManager;

// The keys of the alerts a user can turn off, in order.
extern const QStringList QBAllAlertPreferences;

// General: new windows, documents, links, the alerts the user turned off, and the opt-in
// network services (news feed, problem reports).
class QBPreferencesGeneralViewController : public QBPreferencesViewController
{
    Q_OBJECT
public:
    explicit QBPreferencesGeneralViewController(QBPreferencesManager &preferences, QWidget *parent = nullptr);

    // Shows every alert again; announces nothing.
    void restoreDisplayOfAllAlerts();

private:
    QBPreferencesManager &m_preferences;
};
