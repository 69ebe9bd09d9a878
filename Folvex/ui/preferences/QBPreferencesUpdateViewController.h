#pragma once

#include "ui/preferences/QBPreferencesViewController.h"

#include <QDateTime>
#include <QVariant>

class QBUpdateController;
class QLabel;
class UserDefaults;

// Updates: says that Folvex is updated by the system's packages, and shows the outcome of the
// last update check on record.
class QBPreferencesUpdateViewController : public QBPreferencesViewController
{
    Q_OBJECT
public:
    QBPreferencesUpdateViewController(QBUpdateController &updateController, UserDefaults &defaults, QWidget *parent = nullptr);

    QString lastCheckStatus() const;
    QString lastCheckTime() const;
    // Reads the last check's outcome from the user defaults and asks the controller for its
    // settings.
    void updatePreferences();
    // "Never Checked" without a result; else "Last check: " and the outcome.
    void updateStatusResult(const QVariant &result, const QDateTime &time);

private:
    QBUpdateController &m_updateController;
    UserDefaults &m_defaults;
    QLabel *m_status = nullptr;
    QLabel *m_time = nullptr;
};
