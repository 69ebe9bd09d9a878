#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <mutex>

// Collects the engine's log lines while it is alive, so tests can assert the exact texts.
// One capture at a time; lines from any thread are recorded.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList lines() const;
    bool contains(const QString &line) const;
    void clear();

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message);

    QtMessageHandler m_previous;
    mutable std::mutex m_mutex;
    QStringList m_lines;
};
