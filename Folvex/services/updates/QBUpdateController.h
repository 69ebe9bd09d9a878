#pragma once

#include <QString>
#include <QtGlobal>

using namespace Qt::StringLiterals;

inline const QString QBUpdateControllerLastStatusPreference = u"applaststatus"_s;
inline const QString QBUpdateControllerLastUpdatePreference = u"applastupdated"_s;

// The notifications between the Updates pane and the controller, on the default centre.
inline const QString QBUpdateControllerGetPrefsNotification = u"QBUpdateControllerGetPrefsNotification"_s;
inline const QString QBUpdateControllerPrefsNotification = u"QBUpdateControllerPrefsNotification"_s;
inline const QString QBUpdateControllerUpdateStatusNotification = u"QBUpdateControllerUpdateStatusNotification"_s;

// The Updates pane's counterpart on the default notification centre. Folvex is updated by the
// system's packages, so there is no updater to drive: asked for its settings, the controller
// answers that Folvex checks for nothing itself. Observes from construction to destruction.
class QBUpdateController
{
public:
    QBUpdateController();
    ~QBUpdateController();
    QBUpdateController(const QBUpdateController &) = delete;
    QBUpdateController &operator=(const QBUpdateController &) = delete;

    // Posts QBUpdateControllerPrefsNotification: "checkUpdates" and "sendProfile" false,
    // "checkInterval" 0 seconds.
    void getPrefs();

private:
    quint64 m_getPrefsObservation = 0;
};
