#pragma once

#include "ui/preferences/QBPreferencesViewController.h"

#include <QDateTime>
#include <QVariant>

class QLabel;
class UserDefaults;

// Updates: says that Folvex is updated by the system's packages, and shows the outcome of the
// last update check on record and of any check reported while it is open.
class QBPreferencesUpdateViewController : public QBPreferencesViewController
{
    Q_OBJECT
public:
    explicit QBPreferencesUpdateViewController(UserDefaults &defaults, QWidget *parent = nullptr);
    ~QBPreferencesUpdateViewController() override;

    QString lastCheckStatus() const;
    QString lastCheckTime() const;
    // Asks the update controller for its settings, then reads the last check's outcome from the
    // user defaults.
    void updatePreferences();
    // "Never Checked" without a result; else "Last check: " and the outcome.
    void updateStatusResult(const QVariant &result, const QDateTime &time);

private:
    UserDefaults &m_defaults;
    quint64 m_updateStatusObservation = 0;
    QLabel *m_status = nullptr;
    QLabel *m_time = nullptr;
};
