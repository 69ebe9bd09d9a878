#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM and SIGINT into a call on the main thread, so that a program stopped by the
// session or a terminal keeps its documents' changes and records its state before it ends. The
// handler only writes a byte; the event loop (the main one, or a modal dialog's) reads it.
// Install once, on the main thread.
class QuitSignalHandler : public QObject
{
    Q_OBJECT
public:
    explicit QuitSignalHandler(QObject *parent = nullptr);

Q_SIGNALS:
    // A quit signal arrived; once for each signal.
    void quitRequested();

private:
    QSocketNotifier *m_notifier = nullptr;
};
