#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>

using namespace Qt::StringLiterals;

inline const QString QBUpdateControllerLastStatusPreference = u"applaststatus"_s;
inline const QString QBUpdateControllerLastUpdatePreference = u"applastupdated"_s;

// The Updates pane's counterpart. Folvex is updated by the system's packages, so there is no
// updater to drive and no setting of one to answer: the controller only tells the pane of the
// outcome of a check, should one be reported.
class QBUpdateController : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    // A check finished: its result (0 the latest version is in use, 5 a newer one is available,
    // anything else unknown) and when. Any thread.
    void updateStatus(const QVariant &result, const QDateTime &time);
};
