#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM and SIGINT into an orderly quit of the Qt application, so a program stopped by
// the session or a terminal still records its state at quit. Install once, on the main thread.
class QuitSignalHandler : public QObject
{
    Q_OBJECT
public:
    explicit QuitSignalHandler(QObject *parent = nullptr);

private:
    QSocketNotifier *m_notifier = nullptr;
};
