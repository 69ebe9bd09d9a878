#pragma once

#include "ui/preferences/QBPreferencesViewController.h"

#include <QDateTime>
#include <QVariant>

class QBUpdateController;
class QLabel;
class UserDefaults;

// Updates: says that Folvex is updated by the system's packages, and shows the outcome of the
// last update check on record and of any check the controller reports while it is open.
class QBPreferencesUpdateViewController : public QBPreferencesViewController
{
    Q_OBJECT
public:
    QBPreferencesUpdateViewController(UserDefaults &defaults, const QBUpdateController &controller,
                                      QWidget *parent = nullptr);

    QString lastCheckStatus() const;
    QString lastCheckTime() const;
    // Shows the last check's outcome on record in the user defaults.
    void updatePreferences();
    // "Never Checked" without a result; else "Last check: " and the outcome.
    void updateStatusResult(const QVariant &result, const QDateTime &time);

private:
    UserDefaults &m_defaults;
    QLabel *m_status = nullptr;
    QLabel *m_time = nullptr;
};
