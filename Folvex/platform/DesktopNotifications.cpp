#include "platform/DesktopNotifications.h"

#include "platform/ApplicationInfo.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

using namespace Qt::StringLiterals;

void DesktopNotifications::notify(const QString &title, const QString &body)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(u"org.freedesktop.Notifications"_s, u"/org/freedesktop/Notifications"_s,
                                                       u"org.freedesktop.Notifications"_s, u"Notify"_s);
    // Application, replaced id, icon, summary, body, actions, hints, timeout (the server's own).
    call << QBAppDelegateAppName << 0u << u"folvex"_s << title << body << QStringList() << QVariantMap() << -1;
    // The reply is not waited for: a desktop without the service answers with an error, unread.
    bus.send(call);
}
