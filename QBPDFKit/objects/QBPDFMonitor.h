#pragma once

#include <QFile>
#include <QString>
#include <QTimer>
#include <map>
#include <memory>

// A debugging aid: watches objects through weak references and, once a second, appends to
// its log file whenever the number of watched objects changed, to show whether objects are
// freed. Nothing starts it but a developer. Use it on the thread that made it (its timer
// runs on that thread's event loop).
class QBPDFMonitor
{
public:
    // The one monitor of the process, made on first call.
    static QBPDFMonitor &sharedMonitor();
    // A monitor writing to `logPath` (emptied first).
    explicit QBPDFMonitor(const QString &logPath);

    // Watches the object under "<ClassName: address>".
    void monitorObject(const std::shared_ptr<void> &object, const char *className);
    void appendToLog(const QString &text);
    // One check: logs when the count of keys changed since the last entry.
    void monitorTimerFire();

    QString logPath() const { return m_logFile.fileName(); }
    quint64 monitoredObjectsCount() const { return m_monitoredObjectsCount; }

    // Where the shared monitor writes: the application's log folder under the user's data.
    static QString defaultLogPath();

private:
    QFile m_logFile;
    std::map<QString, std::weak_ptr<void>> m_monitoredObjects;
    quint64 m_monitoredObjectsCount = 0;
    QTimer m_monitorTimer;
};
