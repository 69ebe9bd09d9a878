#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

using namespace Qt::StringLiterals;

inline const QString QBUpdateControllerLastStatusPreference = u"applaststatus"_s;
inline const QString QBUpdateControllerLastUpdatePreference = u"applastupdated"_s;

// The Updates pane's counterpart. Folvex is updated by the system's packages, so there is no
// updater to drive: asked for its settings, the controller answers that Folvex checks for
// nothing itself. Main thread.
class QBUpdateController : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Answers with prefsNotification: "checkUpdates" and "sendProfile" false, "checkInterval" 0.
    void getPrefs();

Q_SIGNALS:
    // QBUpdateControllerPrefsNotification.
    void prefsNotification(const QVariantMap &userInfo);
};
