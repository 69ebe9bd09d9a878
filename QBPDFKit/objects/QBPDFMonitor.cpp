/*
 * Keeps weak references to watched objects, keyed by class name and address, and on each tick of a
 * one-second timer removes the expired ones. It then compares the number left with the number last
 * logged and writes the list of keys when the two differ.
 */
#include "objects/QBPDFMonitor.h"

#include <QDir>
#include <QStandardPaths>
#include <QStringList>

QString QBPDFMonitor::defaultLogPath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Folvex/Logs");
    // Opening a file does not create its folder, so the folder has to exist first.
    QDir().mkpath(folder);
    return folder + QStringLiteral("/QBPDFMonitor.log");
}

QBPDFMonitor &QBPDFMonitor::sharedMonitor()
{
    static QBPDFMonitor monitor(defaultLogPath());
    return monitor;
}

QBPDFMonitor::QBPDFMonitor(const QString &logPath) : m_logFile(logPath)
{
    QFile::remove(logPath);
    m_logFile.open(QIODevice::WriteOnly | QIODevice::Append);
    m_monitorTimer.setInterval(1000);
    QObject::connect(&m_monitorTimer, &QTimer::timeout, [this] { monitorTimerFire(); });
    m_monitorTimer.start();
}

void QBPDFMonitor::monitorObject(const std::shared_ptr<void> &object, const char *className)
{
    if (!object)
        return;
    // An object made later at the same address with the same class name replaces the old entry.
    m_monitoredObjects[QStringLiteral("<%1: 0x%2>").arg(QLatin1StringView(className)).arg(quintptr(object.get()), 0, 16)] = object;
}

void QBPDFMonitor::appendToLog(const QString &text)
{
    if (text.isEmpty())
        return;
    m_logFile.write(text.toUtf8());
    // Each entry leaves the buffer at once, so it is in the file even if the process crashes
    // afterwards.
    m_logFile.flush();
}

void QBPDFMonitor::monitorTimerFire()
{
    // Entries whose object is gone are dropped, so the count shows what is still alive.
    std::erase_if(m_monitoredObjects, [](const auto &entry) { return entry.second.expired(); });
    const quint64 count = m_monitoredObjects.size();
    // Only the number is compared: one object freed and another added between two ticks logs
    // nothing.
    if (count == m_monitoredObjectsCount)
        return;
    if (count > 0) {
        QStringList alive;
        for (const auto &[key, object] : m_monitoredObjects)
            alive.append(key);
        appendToLog(QStringLiteral("There are %1 objects being monitored:\n(\n    %2\n)\n").arg(count).arg(alive.join(QStringLiteral(",\n    "))));
    } else {
        appendToLog(QStringLiteral("There are no objects being monitored.\n"));
    }
    m_monitoredObjectsCount = count;
}
