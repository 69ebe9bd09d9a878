#pragma once

#include <QString>

// Notifications on the desktop, through its notification service (org.freedesktop.Notifications
// on the session bus). Main thread.
class DesktopNotifications
{
public:
    // Shows a notification without actions, without waiting for the service; nothing happens
    // without a session bus or a notification service.
    static void notify(const QString &title, const QString &body);
};
