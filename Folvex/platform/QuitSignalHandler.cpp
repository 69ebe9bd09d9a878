/*
 * Carries a signal into the event loop through a socket pair: the signal handler writes a byte at
 * one end, and a notifier on the other reads it and emits quitRequested.
 */
#include "platform/QuitSignalHandler.h"

#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// At file scope because a signal handler gets no object; end 0 is written, end 1 read.
int signalSockets[2] = {-1, -1};

// Only async-signal-safe work here: wake the event loop through the socket.
void onQuitSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalSockets[0], &byte, 1);
}

} // namespace

QuitSignalHandler::QuitSignalHandler(QObject *parent)
    : QObject(parent)
{
    // Without the sockets no handler is installed, so both signals keep their earlier effect.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalSockets) != 0)
        return;
    m_notifier = new QSocketNotifier(signalSockets[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(signalSockets[1], &byte, 1);
        Q_EMIT quitRequested();
    });
    // Installed last, when the sockets and the notifier are ready.
    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

#include "moc_QuitSignalHandler.cpp"
