/*
 * Shows a fixed note on how updates arrive, and two labels for the outcome and time of the last
 * check. Both sources of a result end in updateStatusResult: the record in the user defaults, read
 * by updatePreferences, and the controller's signal while the pane exists. The pane itself starts
 * no check.
 */
#include "ui/preferences/QBPreferencesUpdateViewController.h"

#include "platform/UserDefaults.h"
#include "services/updates/QBUpdateController.h"

#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

QBPreferencesUpdateViewController::QBPreferencesUpdateViewController(UserDefaults &defaults,
                                                                     const QBUpdateController &controller, QWidget *parent)
    : QBPreferencesViewController(tr("Updates"), parent), m_defaults(defaults)
{
    auto *layout = new QVBoxLayout(this);
    auto *note = new QLabel(tr("Folvex is installed and updated by your system's packages: "
                               "your system's software updater brings new versions of Folvex."), this);
    note->setWordWrap(true);
    layout->addWidget(note);
    layout->addWidget(m_status = new QLabel(this));
    layout->addWidget(m_time = new QLabel(this));
    layout->addStretch();
    // A check may be reported from any thread: the labels change on this one.
    connect(&controller, &QBUpdateController::updateStatus, this, &QBPreferencesUpdateViewController::updateStatusResult);
    // Comes last because it writes to both labels, which must have been created by then.
    updatePreferences();
}

QString QBPreferencesUpdateViewController::lastCheckStatus() const { return m_status->text(); }
QString QBPreferencesUpdateViewController::lastCheckTime() const { return m_time->text(); }

// Reads the record afresh at each call; with no stored status the result is an invalid QVariant,
// which updateStatusResult shows as never checked.
void QBPreferencesUpdateViewController::updatePreferences()
{
    const QVariant result = m_defaults.objectForKey(QBUpdateControllerLastStatusPreference);
    updateStatusResult(result, m_defaults.dateForKey(QBUpdateControllerLastUpdatePreference));
}

void QBPreferencesUpdateViewController::updateStatusResult(const QVariant &result, const QDateTime &time)
{
    if (!result.isValid()) {
        m_status->setText(tr("Never Checked"));
    } else {
        // Only 5 and 0 have an outcome of their own; another code, such as 3, reads as unable to
        // determine.
        const qint64 code = result.toLongLong();
        const QString outcome = code == 5 ? tr("Newer version available")
            : code == 0                   ? tr("Using latest version")
                                          : tr("Unable to determine latest version");
        m_status->setText(tr("Last check: %1").arg(outcome));
    }
    // The time is converted to the local zone for display, and an invalid one empties the label so
    // that no earlier time stays beside a new status.
    m_time->setText(time.isValid() ? QLocale().toString(time.toLocalTime(), QLocale::LongFormat) : QString());
}
