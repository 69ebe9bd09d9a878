#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <csignal>
#include <sys/prctl.h>

// A session bus of the test's own: a dbus-daemon started for it and stopped with it, so that
// tests never touch the user's bus. Not started (address empty) without dbus-daemon.
class PrivateSessionBus
{
public:
    PrivateSessionBus()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            return;
        m_daemon.setChildProcessModifier(stopWithParent);
        m_daemon.start(daemon,
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (m_daemon.waitForStarted() && m_daemon.waitForReadyRead(10000))
            m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateSessionBus()
    {
        m_daemon.kill();
        m_daemon.waitForFinished();
    }
    PrivateSessionBus(const PrivateSessionBus &) = delete;
    PrivateSessionBus &operator=(const PrivateSessionBus &) = delete;

    QString address() const { return m_address; }

    // For a child process: it is killed when the test is, even by a signal that skips the
    // destructors.
    static void stopWithParent() { prctl(PR_SET_PDEATHSIG, SIGKILL); }

private:
    QProcess m_daemon;
    QString m_address;
};
